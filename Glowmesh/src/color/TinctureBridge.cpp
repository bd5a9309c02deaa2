#include "Glowmesh/TinctureBridge.h"

#include <cmath>

Tincture tinctureFromPlatformColor(const platform::PlatformColor& color, Tincture::Space space)
{
    // Without a colour-matching service the platform colour is already sRGB; the one colour that
    // cannot be matched is one whose components are not numbers at all.
    const bool matchable = std::isfinite(color.red) && std::isfinite(color.green) && std::isfinite(color.blue)
        && std::isfinite(color.alpha);
    if (!matchable)
        return {{0, 0, 0, 0}, space};

    const Tincture rgb{{255.0 * color.red, 255.0 * color.green, 255.0 * color.blue, color.alpha},
                       Tincture::Space::rgb};
    return space == Tincture::Space::rgb ? rgb : rgb.color(space);
}

std::vector<Tincture> tincturesFromPlatformColors(const std::vector<platform::PlatformColor>& colors,
                                                  Tincture::Space space)
{
    std::vector<Tincture> result;
    result.reserve(colors.size());
    for (const platform::PlatformColor& color : colors)
        result.push_back(tinctureFromPlatformColor(color, space));
    return result;
}
