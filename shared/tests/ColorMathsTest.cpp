/*
 * Tests the colour conversions in ColorMaths. It checks sRGB through XYZ to L*a*b* against known
 * L*a*b* values, and round trips that carry negative or above-one channels and alpha. It also
 * checks that setting one LCh component leaves the others as they were, and that ordering by
 * lightness is darkest first and stable. Each case chains the conversions end to end, so a fault
 * in any one step shows in the result.
 */
#include "shared/ColorMaths.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ColorMaths;
using platform::PlatformColor;

namespace {
constexpr double kTight = 1e-9;
constexpr double kRoundTrip = 1e-5; // the L*a*b* constants are rounded, so the way back is close, not exact

// Chains rgbaComponents, srgbToXYZ and xyzToLab, so each check below covers the two conversion
// steps together rather than XYZ alone.
Components toLab(const PlatformColor& color)
{
    return xyzToLab(srgbToXYZ(rgbaComponents(color)));
}
} // namespace

TEST(ColorMaths, KnownColoursHaveTheirStandardValues)
{
    // Each colour carries its own tolerance: white and black are held tightly, while the red, blue
    // and grey values are given to two decimals and so allow 0.01.
    struct Case { PlatformColor color; double L, a, b; double tolerance; };
    for (const Case& c : {Case{{1, 1, 1, 1}, 100, 0, 0, 1e-3}, Case{{0, 0, 0, 1}, 0, 0, 0, 1e-5},
                          Case{{1, 0, 0, 1}, 53.24, 80.09, 67.20, 0.01}, Case{{0, 0, 1, 1}, 32.30, 79.19, -107.86, 0.01},
                          Case{{0.5, 0.5, 0.5, 1}, 53.39, 0, 0, 0.01}}) {
        SCOPED_TRACE(testing::Message() << c.color.red << "," << c.color.green << "," << c.color.blue);
        const Components lab = toLab(c.color);
        EXPECT_NEAR(lab[0], c.L, c.tolerance);
        EXPECT_NEAR(lab[1], c.a, c.tolerance);
        EXPECT_NEAR(lab[2], c.b, c.tolerance);
    }
    // lightness answers on a 0–1 scale, where white gives 1 and L* gives 100; fully transparent
    // black still gives 0.
    EXPECT_NEAR(lightness({1, 1, 1, 1}), 1.0, 1e-5);
    EXPECT_NEAR(lightness({0, 0, 0, 1}), 0.0, 1e-7);
    EXPECT_NEAR(lightness({0, 0, 0, 0}), 0.0, 1e-7);
}

TEST(ColorMaths, ExtendedComponentsKeepTheirSignAndComeBack)
{
    // A channel below zero must mirror its positive twin: -0.5 red has to give exactly the negated
    // X and Y of 0.5 red.
    const Components positive = srgbToXYZ({0.5, 0, 0, 1});
    const Components negative = srgbToXYZ({-0.5, 0, 0, 1});
    EXPECT_NEAR(negative[0], -positive[0], kTight);
    EXPECT_NEAR(negative[1], -positive[1], kTight);

    // The cases cover a negative channel, an above-one channel, tiny values such as 0.001 on the
    // linear part of the sRGB curve, and zero alpha; alpha must come back bit for bit.
    for (const Components& rgba : {Components{-0.5, 0.2, 0.9, 0.3}, Components{1.25, -0.1, 0.5, 1},
                                   Components{0.02, 0.03, 0.001, 0.7}, Components{0.3, 0.6, 0.9, 0}}) {
        SCOPED_TRACE(testing::Message() << rgba[0] << "," << rgba[1] << "," << rgba[2]);
        const Components back = xyzToSRGB(labToXYZ(xyzToLab(srgbToXYZ(rgba))));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], rgba[i], kRoundTrip);
        EXPECT_EQ(back[3], rgba[3]);
    }
}

TEST(ColorMaths, SetLChComponentReplacesOneComponent)
{
    // A grey has no chroma and hue 0; setting its lightness keeps it grey.
    const PlatformColor darkGrey{0.2, 0.2, 0.2, 0.8};
    const Components greyLab = toLab(darkGrey);
    EXPECT_NEAR(greyLab[1], 0, 1e-4);
    EXPECT_NEAR(greyLab[2], 0, 1e-4);
    // The value 0.25 is a fraction of 100 L*, hence the expected L* of 25; the grey's 0.8 alpha
    // must stay untouched.
    const PlatformColor lifted = setLChComponent(LChComponent::lightness, darkGrey, 0.25);
    EXPECT_NEAR(toLab(lifted)[0], 25, 1e-4);
    EXPECT_NEAR(lifted.red, lifted.green, 1e-4);
    EXPECT_NEAR(lifted.green, lifted.blue, 1e-4);
    EXPECT_EQ(lifted.alpha, 0.8);

    const PlatformColor colour{0.8, 0.3, 0.1, 1};
    const PlatformColor faded = setLChComponent(LChComponent::opacity, colour, 0.4);
    EXPECT_NEAR(faded.red, colour.red, kRoundTrip);
    EXPECT_NEAR(faded.green, colour.green, kRoundTrip);
    EXPECT_NEAR(faded.blue, colour.blue, kRoundTrip);
    EXPECT_EQ(faded.alpha, 0.4);

    // Hue and chroma move a*/b* only: L* stays, and chroma 0 gives a grey of the same L*.
    const Components lab = toLab(colour);
    // A hue of 0.5 is half a turn measured from the a* axis, so atan2 must give about pi whatever
    // the colour's own hue was; chroma must not change.
    const Components turned = toLab(setLChComponent(LChComponent::hue, colour, 0.5));
    EXPECT_NEAR(turned[0], lab[0], 1e-4);
    EXPECT_NEAR(std::hypot(turned[1], turned[2]), std::hypot(lab[1], lab[2]), 1e-3);
    EXPECT_NEAR(std::fabs(std::atan2(turned[2], turned[1])), M_PI, 1e-4); // half a turn from 0
    const Components flat = toLab(setLChComponent(LChComponent::chroma, colour, 0));
    EXPECT_NEAR(flat[0], lab[0], 1e-4);
    EXPECT_NEAR(flat[1], 0, 1e-4);
    EXPECT_NEAR(flat[2], 0, 1e-4);
}

TEST(ColorMaths, LightnessOrderIsDarkestFirstAndStable)
{
    const PlatformColor white{1, 1, 1, 1};
    const PlatformColor black{0, 0, 0, 1};
    const PlatformColor blue{0, 0, 1, 1};
    const PlatformColor yellow{1, 1, 0, 1};
    const PlatformColor grey{0.5, 0.5, 0.5, 1};
    // This colour has the same lightness as grey but a different alpha, so the two must keep their
    // input order; the second call swaps them to prove the sort is stable.
    const PlatformColor seeThroughGrey{0.5, 0.5, 0.5, 0.3}; // same lightness as grey
    EXPECT_EQ(lightnessOrdered({white, grey, yellow, seeThroughGrey, black, blue}),
              (std::vector{black, blue, grey, seeThroughGrey, yellow, white}));
    EXPECT_EQ(lightnessOrdered({seeThroughGrey, grey}), (std::vector{seeThroughGrey, grey}));
    EXPECT_TRUE(lightnessOrdered({}).empty());
}
