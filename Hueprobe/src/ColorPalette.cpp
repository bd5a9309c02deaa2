/*
 * Builds a palette of background, primary and optional secondary colour from a list.
 * fromOrderedColors takes the first colours in list order that qualify; fromColors picks
 * background and primary by relative luminance and a secondary by CIE94 difference. Thresholds act
 * on the rounded values that relativeLuminance and contrastRatio return.
 */
#include "Hueprobe/ColorPalette.h"

#include "Hueprobe/ColorDifference.h"
#include "Hueprobe/ContrastRatio.h"

#include <limits>

namespace Hueprobe {

using platform::PlatformColor;

std::optional<ColorPalette> ColorPalette::fromOrderedColors(const std::vector<PlatformColor>& colors,
                                                            bool darkBackground, bool ignoreContrastRatio)
{
    if (colors.size() < 2)
        return std::nullopt;

    std::optional<PlatformColor> background;
    if (darkBackground) {
        for (const PlatformColor& color : colors) {
            if (relativeLuminance(color) < 0.5) {
                background = color;
                break;
            }
        }
    } else {
        background = colors.front();
    }
    if (!background)
        return std::nullopt;

    std::optional<PlatformColor> primary;
    std::optional<PlatformColor> secondary;
    for (const PlatformColor& color : colors) {
        // Colours equal to the background are skipped, so a duplicate of it never becomes primary
        // or secondary.
        if (color == *background)
            continue;
        if (ignoreContrastRatio) {
            // With contrast ignored the loop runs on and each later colour overwrites secondary:
            // for A, B, C with background A, primary is B and secondary C.
            if (!primary)
                primary = color;
            else
                secondary = color;
        } else if (contrastRatio(color, *background).ratio() >= 3) {
            primary = color;
            break;
        }
    }
    if (!primary)
        return std::nullopt;
    return ColorPalette(*background, *primary, secondary);
}

std::optional<ColorPalette> ColorPalette::fromColors(const std::vector<PlatformColor>& colors, bool darkBackground,
                                                     bool ignoreContrastRatio)
{
    if (colors.size() < 2)
        return std::nullopt;

    std::optional<PlatformColor> darkest;
    std::optional<PlatformColor> brightest;
    double darkestLuminance = std::numeric_limits<double>::max();
    double brightestLuminance = std::numeric_limits<double>::min();
    for (const PlatformColor& color : colors) {
        const double luminance = relativeLuminance(color);
        // Strict comparisons keep the earliest of equal luminances for both extremes.
        if (luminance < darkestLuminance) {
            darkestLuminance = luminance;
            darkest = color;
        }
        if (luminance > brightestLuminance) {
            brightestLuminance = luminance;
            brightest = color;
        }
    }
    if (!darkest || !brightest)
        return std::nullopt;
    // The darkest and brightest pair has the highest contrast in the list, so if even that is low,
    // no colour could be the primary.
    if (!ignoreContrastRatio && contrastRatio(*brightest, *darkest).kind() == ContrastRatioResult::Kind::low)
        return std::nullopt;

    const PlatformColor background = darkBackground ? *darkest : *brightest;
    const PlatformColor primary = darkBackground ? *brightest : *darkest;

    using Kind = ColorDifferenceResult::Kind;
    std::optional<PlatformColor> secondary;
    for (const PlatformColor& color : colors) {
        if (!ignoreContrastRatio && contrastRatio(color, background).ratio() < 3)
            continue;
        const Kind fromBackground = difference(background, color, DeltaEFormula::CIE94).kind();
        const Kind fromPrimary = difference(primary, color, DeltaEFormula::CIE94).kind();
        // A secondary must be at least different (above 10) from the background and at least near
        // (above 2) from the primary; background and primary differ from themselves by 0, so they
        // never qualify.
        if ((fromBackground == Kind::different || fromBackground == Kind::far)
            && (fromPrimary == Kind::near || fromPrimary == Kind::different || fromPrimary == Kind::far)) {
            secondary = color;
            break;
        }
    }
    return ColorPalette(background, primary, secondary);
}

} // namespace Hueprobe
