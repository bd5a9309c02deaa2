/*
 * Derives CMYK, complementary and random colours by plain arithmetic on components in the 0 to 1
 * range.
 */
#include "Hueprobe/ColorOperations.h"

#include "platform/Random.h"

#include <algorithm>

namespace Hueprobe {

CMYK cmyk(const platform::PlatformColor& color)
{
    // key is one minus the largest component; for example, (0.5, 0.25, 0, 1) gives key 0.5 with
    // cyan 0, magenta 0.5 and yellow 1.
    const double key = 1 - std::max({color.red, color.green, color.blue});
    // Black has no ink but key; the general formula would divide zero by zero.
    if (key == 1)
        return {0, 0, 0, 1};
    return {(1 - color.red - key) / (1 - key), (1 - color.green - key) / (1 - key), (1 - color.blue - key) / (1 - key), key};
}

platform::PlatformColor complementaryColor(const platform::PlatformColor& color)
{
    // Scaling by 255 and back cancels out, leaving 1 - c for each component.
    return {(255 - color.red * 255) / 255, (255 - color.green * 255) / 255, (255 - color.blue * 255) / 255, color.alpha};
}

platform::PlatformColor randomColor(bool randomizeAlpha)
{
    const double red = platform::RandomSource::uniformReal(0, 255) / 255;
    const double green = platform::RandomSource::uniformReal(0, 255) / 255;
    const double blue = platform::RandomSource::uniformReal(0, 255) / 255;
    const double alpha = randomizeAlpha ? platform::RandomSource::uniformReal(0, 1) : 1.0;
    return {red, green, blue, alpha};
}

} // namespace Hueprobe
