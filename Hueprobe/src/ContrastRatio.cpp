/*
 * Turns colours into relative luminance and a pair of colours into a contrast ratio, classed as
 * acceptable from 4.5, acceptable for large text from 3, and low below that. Each luminance is
 * rounded to three places and the ratio to two before it is classed.
 */
#include "Hueprobe/ContrastRatio.h"

#include "Rounding_p.h"

#include <algorithm>
#include <cmath>

namespace Hueprobe {
namespace {

double linear(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const platform::PlatformColor& color)
{
    return roundedToPlaces(0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue), 3);
}

ContrastRatioResult contrastRatio(const platform::PlatformColor& self, const platform::PlatformColor& other)
{
    const double l1 = relativeLuminance(self);
    const double l2 = relativeLuminance(other);
    // Adding 0.05 to both luminances keeps the ratio finite for black: white (1.0) against black
    // (0.0) gives 1.05 / 0.05 = 21.
    const double ratio = roundedToPlaces((std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05), 2);
    using enum ContrastRatioResult::Kind;
    if (ratio >= 4.5)
        return {acceptable, ratio};
    if (ratio >= 3)
        return {acceptableForLargeText, ratio};
    return {low, ratio};
}

} // namespace Hueprobe
