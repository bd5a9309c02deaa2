/*
 * Checks the colour metric functions against fixed expectations: colour space conversions,
 * difference and contrast classes right at their bounds, palette choice from lists of colours,
 * nearest colour names, CMYK, complements and seeded random colours. Most cases compare doubles
 * exactly, so every expected value is written to the two places the results are given in. The
 * luminance helper builds greys whose luminance lands exactly on a class bound, so each contrast
 * case tests one side of a threshold.
 */
#include "Hueprobe/ColorDifference.h"
#include "Hueprobe/ColorNames.h"
#include "Hueprobe/ColorOperations.h"
#include "Hueprobe/ColorPalette.h"
#include "Hueprobe/ColorSpaces.h"
#include "Hueprobe/ContrastRatio.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Hueprobe;
using platform::PlatformColor;
using Kind = ColorDifferenceResult::Kind;

namespace {

// Channels are red, green, blue and then alpha, each from 0 to 1.
const PlatformColor kBlack{0, 0, 0, 1};
const PlatformColor kWhite{1, 1, 1, 1};
const PlatformColor kRed{1, 0, 0, 1};

// A grey whose relative luminance is exactly the given value.
PlatformColor greyOfLuminance(double luminance)
{
    // Inverts the sRGB transfer curve above its linear segment, so the grey's channel encodes the
    // luminance: 1 gives 1 and 0.1 gives about 0.349. Every luminance used here lies well above
    // that segment, where the curve is this power law.
    const double c = 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
    return {c, c, c, 1};
}

} // namespace

TEST(ColorSpaces, RoundedToTwoPlaces)
{
    // White comes out as the D65 white point scaled to Y = 100, given to two places.
    const XYZ white = xyz(kWhite);
    EXPECT_EQ(white.X, 95.05);
    EXPECT_EQ(white.Y, 100.0);
    EXPECT_EQ(white.Z, 108.9);
    const Lab red = lab(kRed);
    EXPECT_EQ(red.L, 53.23);
    EXPECT_EQ(red.a, 80.11);
    EXPECT_EQ(red.b, 67.22);
    EXPECT_EQ(lab(kBlack).L, 0.0);
}

TEST(ColorDifference, ClassesAtTheirBounds)
{
    // Each class includes its upper bound: 1 is still similar and 1.01 is close, and likewise at
    // 2, 10 and 50, while only 0 itself is indentical.
    const struct {
        double value;
        Kind kind;
    } cases[] = {{0, Kind::indentical}, {0.01, Kind::similar}, {1, Kind::similar}, {1.01, Kind::close},
                 {2, Kind::close},      {2.01, Kind::near},    {10, Kind::near},   {10.01, Kind::different},
                 {50, Kind::different}, {50.01, Kind::far}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ColorDifferenceResult::classified(c.value), ColorDifferenceResult(c.kind, c.value));
    }
    // Ordered by value alone.
    EXPECT_LT(ColorDifferenceResult(Kind::far, 1), ColorDifferenceResult(Kind::similar, 2));
    EXPECT_GE(ColorDifferenceResult(Kind::far, 2), ColorDifferenceResult(Kind::similar, 2));
}

TEST(ColorDifference, Formulas)
{
    // Equal colours give exactly 0, and so the indentical class.
    EXPECT_EQ(difference(kRed, kRed, DeltaEFormula::CIE94), ColorDifferenceResult(Kind::indentical, 0));
    // Euclidean distance over 0 to 255 channels takes black to white as 255 × √3 = 441.673,
    // expected as 441.67; under CIE76 only L changes, from 0 to 100.
    EXPECT_EQ(difference(kBlack, kWhite, DeltaEFormula::euclidean), ColorDifferenceResult(Kind::far, 441.67));
    EXPECT_EQ(difference(kBlack, kWhite, DeltaEFormula::CIE76), ColorDifferenceResult(Kind::far, 100));
    // CIE94 weighs chroma by the reference colour, so it is not symmetric.
    const PlatformColor orange{1, 0.5, 0, 1};
    EXPECT_NE(difference(kRed, orange, DeltaEFormula::CIE94).value(), difference(orange, kRed, DeltaEFormula::CIE94).value());
    // Published CIEDE2000 reference pairs.
    EXPECT_NEAR(ciede2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    EXPECT_NEAR(ciede2000({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-4);
    EXPECT_NEAR(ciede2000({50, 0, 0}, {50, -1, 2}), 2.3669, 1e-4);
    // Under CIEDE2000, only the class is checked for these whole colours.
    EXPECT_EQ(difference(kRed, kRed, DeltaEFormula::CIEDE2000).kind(), Kind::indentical);
    EXPECT_EQ(difference(kBlack, kWhite, DeltaEFormula::CIEDE2000).kind(), Kind::far);
}

TEST(ContrastRatio, ClassesAtThreeAndFourAndAHalf)
{
    // Against black, whose luminance is 0, each expected ratio is (L + 0.05) / 0.05: 0.175 gives
    // 4.5, 0.174 gives 4.48, 0.1 gives 3.0 and 0.099 gives 2.98, so each pair sits just on either
    // side of 4.5 and of 3.
    const struct {
        double luminance;
        double ratio;
        ContrastRatioResult::Kind kind;
    } cases[] = {{0.175, 4.5, ContrastRatioResult::Kind::acceptable},
                 {0.174, 4.48, ContrastRatioResult::Kind::acceptableForLargeText},
                 {0.1, 3.0, ContrastRatioResult::Kind::acceptableForLargeText},
                 {0.099, 2.98, ContrastRatioResult::Kind::low}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.luminance);
        const PlatformColor grey = greyOfLuminance(c.luminance);
        // The helper is checked first, so a failure further down cannot come from a luminance that
        // missed its bound.
        EXPECT_EQ(relativeLuminance(grey), c.luminance);
        EXPECT_EQ(contrastRatio(grey, kBlack), ContrastRatioResult(c.kind, c.ratio));
        // Both argument orders must give the same ratio and class.
        EXPECT_EQ(contrastRatio(kBlack, grey), ContrastRatioResult(c.kind, c.ratio));
    }
    // White against black is 1.05 / 0.05 = 21.
    EXPECT_EQ(contrastRatio(kWhite, kBlack), ContrastRatioResult(ContrastRatioResult::Kind::acceptable, 21));
}

TEST(ColorPalette, FromOrderedColors)
{
    const PlatformColor lightGrey{0.9, 0.9, 0.9, 1};
    const std::vector<PlatformColor> colors{kWhite, lightGrey, kBlack, kRed};

    // With both flags false, a light background is chosen and the colour closest in list order
    // that contrasts enough becomes primary.
    const auto byContrast = ColorPalette::fromOrderedColors(colors, false, false);
    ASSERT_TRUE(byContrast);
    EXPECT_EQ(byContrast->background(), kWhite);
    EXPECT_EQ(byContrast->primary(), kBlack); // the light grey is too close to white
    EXPECT_FALSE(byContrast->secondary());

    // With the third argument true, the first colour after the background becomes primary even
    // though it is close to white.
    const auto ignoring = ColorPalette::fromOrderedColors(colors, false, true);
    ASSERT_TRUE(ignoring);
    EXPECT_EQ(ignoring->primary(), lightGrey);
    EXPECT_EQ(ignoring->secondary(), kRed); // the last one after the primary

    // With the second argument true, black becomes the background and white, first in the list,
    // the primary.
    const auto dark = ColorPalette::fromOrderedColors(colors, true, false);
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->background(), kBlack);
    EXPECT_EQ(dark->primary(), kWhite);

    // No palette comes from a single colour or from two equal ones; with the third argument false,
    // white and a too close grey give none either.
    EXPECT_FALSE(ColorPalette::fromOrderedColors({kWhite}, false, true));
    EXPECT_FALSE(ColorPalette::fromOrderedColors({kWhite, kWhite}, false, true));
    EXPECT_FALSE(ColorPalette::fromOrderedColors({kWhite, lightGrey}, false, false));
    EXPECT_FALSE(ColorPalette::fromOrderedColors({kWhite, lightGrey}, true, false)); // no dark colour
}

TEST(ColorPalette, FromColors)
{
    const PlatformColor lightRed{1, 0.99, 0.99, 1};
    // Here the list order does not decide the roles: black, third in the list, is the dark
    // background, and white becomes primary ahead of the nearly white red.
    const auto dark = ColorPalette::fromColors({lightRed, kWhite, kBlack, kRed}, true, false);
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->background(), kBlack);
    EXPECT_EQ(dark->primary(), kWhite);
    EXPECT_EQ(dark->secondary(), kRed); // the nearly white red is too close to the primary

    // White becomes the light background and black the primary, though black comes first in the
    // list.
    const auto light = ColorPalette::fromColors({kRed, kBlack, kWhite}, false, false);
    ASSERT_TRUE(light);
    EXPECT_EQ(light->background(), kWhite);
    EXPECT_EQ(light->primary(), kBlack);
    EXPECT_EQ(light->secondary(), kRed);

    const auto two = ColorPalette::fromColors({kBlack, kWhite}, false, false);
    ASSERT_TRUE(two);
    EXPECT_FALSE(two->secondary());

    const PlatformColor midGrey{0.5, 0.5, 0.5, 1};
    const PlatformColor paleGrey{0.6, 0.6, 0.6, 1};
    // Mid and pale grey are too close when the third argument is false; with it true they are let
    // through.
    EXPECT_FALSE(ColorPalette::fromColors({midGrey, paleGrey}, true, false)); // contrast too low
    EXPECT_TRUE(ColorPalette::fromColors({midGrey, paleGrey}, true, true));
    EXPECT_FALSE(ColorPalette::fromColors({kBlack, kBlack}, true, true)); // nothing brighter than black
    EXPECT_FALSE(ColorPalette::fromColors({kWhite}, true, true));
}

TEST(ColorNames, NearestNamedColour)
{
    // Colours off the table map to the nearest entry: a dark red stays red, a slightly warm grey
    // is gray and a near black is black.
    const struct {
        PlatformColor color;
        const char* name;
    } cases[] = {{kRed, "red"},
                 {{0, 1, 0, 1}, "green"},
                 {{0, 0, 1, 1}, "blue"},
                 {{0.9, 0.05, 0.05, 1}, "red"},
                 {{1, 1, 0, 1}, "yellow"},
                 {{0, 1, 0.5, 1}, "spring green"},
                 {{0.52, 0.5, 0.5, 1}, "gray"},
                 {kWhite, "white"},
                 {{0.02, 0.02, 0.02, 1}, "black"}};
    for (const auto& c : cases)
        EXPECT_EQ(colorName(c.color), QString::fromUtf8(c.name));
    // The table holds exactly 15 names.
    EXPECT_EQ(colorNameTable().size(), 15u);
}

TEST(ColorOperations, CmykComplementAndRandom)
{
    // Pure red has no cyan and no key; black comes out as key 1 with cyan 0.
    const CMYK red = cmyk(kRed);
    EXPECT_EQ(red.cyan, 0);
    EXPECT_EQ(red.magenta, 1);
    EXPECT_EQ(red.yellow, 1);
    EXPECT_EQ(red.key, 0);
    const CMYK black = cmyk(kBlack);
    EXPECT_EQ(black.cyan, 0);
    EXPECT_EQ(black.key, 1);

    // Each colour channel becomes 1 minus itself while alpha is kept: 1, 0.5, 0 becomes 0, 0.5, 1,
    // still at alpha 0.25.
    EXPECT_EQ(complementaryColor({1, 0.5, 0, 0.25}), (PlatformColor{0, 0.5, 1, 0.25}));

    // A fixed seed makes the 50 draws repeat on every run, so the checks below do not pass on one
    // run and fail on the next.
    platform::RandomSource::seed(7);
    bool alphaVaried = false;
    for (int i = 0; i < 50; ++i) {
        const PlatformColor opaque = randomColor(false);
        EXPECT_EQ(opaque.alpha, 1.0);
        for (double c : {opaque.red, opaque.green, opaque.blue}) {
            EXPECT_GE(c, 0);
            EXPECT_LE(c, 1);
        }
        const PlatformColor any = randomColor(true);
        EXPECT_GE(any.alpha, 0);
        EXPECT_LE(any.alpha, 1);
        // Records whether any draw asked for alpha came out translucent, showing that the true
        // argument does vary alpha.
        alphaVaried |= any.alpha != 1.0;
    }
    EXPECT_TRUE(alphaVaried);
}
