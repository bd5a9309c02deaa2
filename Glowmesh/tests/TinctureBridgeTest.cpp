/*
 * Tests tinctureFromPlatformColor. It multiplies red, green and blue by 255, leaves opacity
 * unchanged, then converts the result to the requested space with ColorConversion. Components
 * outside 0 to 1 are not clamped, and a colour with any NaN or infinite component becomes an
 * all-zero vector tagged with the requested space.
 */
#include "Glowmesh/TinctureBridge.h"

#include <Tincture/ColorConversion.h>

#include <gtest/gtest.h>

#include <limits>

using Space = Tincture::Space;

TEST(TinctureBridge, ScalesToRgbAndConvertsToTheRequestedSpace)
{
    const platform::PlatformColor orange{1.0, 0.5, 0.0, 0.5};
    // Worked example: green 0.5 × 255 = 127.5, red 1.0 × 255 = 255, and opacity stays 0.5.
    const Tincture rgb{{255, 127.5, 0, 0.5}, Space::rgb};
    EXPECT_EQ(tinctureFromPlatformColor(orange, Space::rgb), rgb);
    for (Space space : {Space::lab, Space::lch, Space::xyz}) {
        SCOPED_TRACE(space.rawValue());
        EXPECT_EQ(tinctureFromPlatformColor(orange, space), ColorConversion::convert(rgb, space));
    }
}

TEST(TinctureBridge, ExtendedComponentsAreNotClamped)
{
    const Tincture rgb = tinctureFromPlatformColor({1.2, -0.1, 0.5, 1.5}, Space::rgb);
    // Red 1.2 × 255 = 306 and green −0.1 × 255 = −25.5. The out-of-range opacity of 1.5 also
    // passes through unchanged.
    EXPECT_DOUBLE_EQ(rgb.v[0], 306.0);
    EXPECT_DOUBLE_EQ(rgb.v[1], -25.5);
    EXPECT_EQ(rgb.opacity(), 1.5);
}

TEST(TinctureBridge, UnmatchableColourIsTheZeroVectorInTheRequestedSpace)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each colour has exactly one non-finite component, opacity included, so every one of them
    // must lead to the zero vector.
    const platform::PlatformColor bad[] = {{nan, 0, 0, 1}, {0, inf, 0, 1}, {0, 0, -inf, 1}, {0.5, 0.5, 0.5, nan}};
    for (const platform::PlatformColor& color : bad) {
        for (Space space : Space::allCases()) {
            SCOPED_TRACE(space.rawValue());
            EXPECT_EQ(tinctureFromPlatformColor(color, space), (Tincture{{0, 0, 0, 0}, space}));
        }
    }
}
