#pragma once

#include "platform/PlatformColor.h"

#include "shared/ColorMaths.h"

// A grey of the given L* (0 to 100).
inline platform::PlatformColor greyOfLightness(double lStar)
{
    const auto rgb = ColorMaths::xyzToSRGB(ColorMaths::labToXYZ({lStar, 0.0, 0.0, 1.0}));
    return platform::PlatformColor::fromRgb(rgb[0], rgb[1], rgb[2], rgb[3]);
}

// A colour of the given L* with some hue, so lifting or lowering it shows it kept its hue.
inline platform::PlatformColor tintOfLightness(double lStar, double a, double b)
{
    const auto rgb = ColorMaths::xyzToSRGB(ColorMaths::labToXYZ({lStar, a, b, 1.0}));
    return platform::PlatformColor::fromRgb(rgb[0], rgb[1], rgb[2], rgb[3]);
}
