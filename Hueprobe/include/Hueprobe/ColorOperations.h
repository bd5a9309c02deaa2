#pragma once

#include "platform/PlatformColor.h"

namespace Hueprobe {

struct CMYK {
    double cyan = 0;
    double magenta = 0;
    double yellow = 0;
    double key = 0;
};

// Callable from any thread.
CMYK cmyk(const platform::PlatformColor& color);
// Each of red, green and blue mirrored (1 - c, through 255ths); alpha kept.
platform::PlatformColor complementaryColor(const platform::PlatformColor& color);
// Red, green and blue uniformly random over 0 to 1 (drawn in that order from the platform's random
// source); alpha random too when randomizeAlpha is true, else 1.
platform::PlatformColor randomColor(bool randomizeAlpha);

} // namespace Hueprobe
