#pragma once

#include <platform/PlatformColor.h>

#include <vector>

// Anything that yields a colour list for the gradient.
class VivraColors {
public:
    virtual ~VivraColors() = default;

    virtual std::vector<platform::PlatformColor> colors() const = 0;

    // r/255, g/255, b/255, a/255 in double precision, unclamped: 300 gives a red of about 1.176.
    static platform::PlatformColor make(int r, int g, int b, int a);
};
