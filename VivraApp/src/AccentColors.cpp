/*
 * Picks an accent colour from a list by comparing lightness only. For a dark scheme it takes the
 * lightest colour, raised to a lightness of at least 0.25. For a light scheme it takes the
 * darkest, lowered to at most 0.75. An empty list gives a fixed violet instead.
 */
#include "VivraApp/AccentColors.h"

#include "shared/ColorMaths.h"

namespace AccentColors {
namespace {

constexpr double kDarkSchemeMinimumLightness = 0.25;
constexpr double kLightSchemeMaximumLightness = 0.75;

// Walks the list in order and keeps a colour only when it beats the one held, so ties keep the
// earlier colour.
template <typename Better>
platform::PlatformColor pick(const std::vector<platform::PlatformColor>& colors, Better better)
{
    // Both callers return early on an empty list, because front() on an empty vector is undefined.
    platform::PlatformColor held = colors.front();
    double heldLightness = ColorMaths::lightness(held);
    for (std::size_t i = 1; i < colors.size(); ++i) {
        const double lightness = ColorMaths::lightness(colors[i]);
        if (better(lightness, heldLightness)) {
            held = colors[i];
            heldLightness = lightness;
        }
    }
    return held;
}

} // namespace

platform::PlatformColor accentColor()
{
    // A violet between the default presets' blues and pinks.
    return platform::PlatformColor::fromRgb(0.478, 0.365, 0.910);
}

platform::PlatformColor darkSchemeAccentColor(const std::vector<platform::PlatformColor>& colors)
{
    if (colors.empty())
        return accentColor();
    const platform::PlatformColor brightest = pick(colors, [](double a, double b) { return a > b; });
    // Example: if the lightest colour has lightness 0.1, its lightness is set to 0.25; a colour at
    // 0.6 is returned unchanged.
    if (ColorMaths::lightness(brightest) < kDarkSchemeMinimumLightness)
        return ColorMaths::setLChComponent(ColorMaths::LChComponent::lightness, brightest, kDarkSchemeMinimumLightness);
    return brightest;
}

platform::PlatformColor lightSchemeAccentColor(const std::vector<platform::PlatformColor>& colors)
{
    if (colors.empty())
        return accentColor();
    const platform::PlatformColor darkest = pick(colors, [](double a, double b) { return a < b; });
    // Example: if the darkest colour has lightness 0.9, its lightness is set to 0.75; a colour at
    // 0.4 is returned unchanged.
    if (ColorMaths::lightness(darkest) > kLightSchemeMaximumLightness)
        return ColorMaths::setLChComponent(ColorMaths::LChComponent::lightness, darkest, kLightSchemeMaximumLightness);
    return darkest;
}

} // namespace AccentColors
