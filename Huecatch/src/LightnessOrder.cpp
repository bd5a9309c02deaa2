/*
 * Orders colours from darkest to lightest by their computed lightness. Sorting is stable, so
 * equally light colours keep their given order.
 */
#include "Huecatch/LightnessOrder.h"

#include "shared/ColorMaths.h"

#include <algorithm>

namespace Huecatch {

std::vector<platform::PlatformColor> lightnessOrdered(std::vector<platform::PlatformColor> colors)
{
    std::stable_sort(colors.begin(), colors.end(), [](const platform::PlatformColor& l, const platform::PlatformColor& r) {
        return ColorMaths::lightness(l) < ColorMaths::lightness(r);
    });
    return colors;
}

} // namespace Huecatch
