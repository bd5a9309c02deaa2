/*
 * GoogleTest checks of ColorConversion against worked reference values, edge cases and its
 * structural promises. They cover known values for red, white and black, and the hue range and its
 * signed-zero cases. They also cover the truncated degree constant, bit-exact identity in each
 * space, and the exact chain of direct steps for each pair of distinct spaces. The rest are
 * opacity pass-through, round-trip tolerance, unclamped and non-finite input, concurrent first
 * use, and SpaceTuple hashing.
 */
#include "Tincture/ColorConversion.h"
#include "Tincture/Tincture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <unordered_set>
#include <vector>

using Space = Tincture::Space;

namespace {

// Compares only the three components; opacity is checked separately where it matters.
void expectNear(const Tincture& actual, std::array<double, 3> expected, double tolerance)
{
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(actual.v[i], expected[i], tolerance) << "element " << i;
}

bool sameBits(const Tincture& a, const Tincture& b)
{
    // memcmp rather than operator==, so NaN matches an identical NaN and -0 differs from +0; this
    // is what bit-for-bit means here.
    return std::memcmp(a.v.data(), b.v.data(), sizeof a.v) == 0 && a.space == b.space;
}

const Tincture kRed{{255, 0, 0, 1}, Space::rgb};

} // namespace

TEST(ColorConversion, PureRedThroughEverySpace)
{
    const Tincture xyz = ColorConversion::convert(kRed, Space::xyz);
    EXPECT_EQ(xyz.space, Space::xyz);
    // linearise(255) gives 100 and linearise(0) gives 0, so X, Y and Z are just 100 times the
    // first matrix column: 0.4124, 0.2126, 0.0193.
    expectNear(xyz, {41.24, 21.26, 1.93}, 1e-9);

    const Tincture lab = ColorConversion::convert(kRed, Space::lab);
    EXPECT_EQ(lab.space, Space::lab);
    expectNear(lab, {53.2329, 80.1093, 67.2201}, 1e-4);

    const Tincture lch = ColorConversion::convert(kRed, Space::lch);
    EXPECT_EQ(lch.space, Space::lch);
    expectNear(lch, {53.2329, 104.5755, 40.0002}, 1e-4);

    // There and back is close, not exact.
    const Tincture back = ColorConversion::convert(lab, Space::rgb);
    EXPECT_EQ(back.space, Space::rgb);
    expectNear(back, {254.9991, 0.0714, 0.0013}, 1e-4);
    // Red does not survive exactly: the gammaEncode exponent and the lab constants are rounded, so
    // the round trip lands just under 255.
    EXPECT_NE(back.v[0], 255.0);
}

TEST(ColorConversion, WhiteAndBlackAreNotQuiteTheReferencePoints)
{
    const Tincture white{{255, 255, 255, 1}, Space::rgb};
    // White sums each matrix row times 100: 41.24 + 35.76 + 18.05 = 95.05, and 1.93 + 11.92 +
    // 95.05 = 108.9, slightly off the lab white of 95.047 and 108.883.
    expectNear(ColorConversion::convert(white, Space::xyz), {95.05, 100, 108.9}, 1e-9);
    const Tincture whiteLab = ColorConversion::convert(white, Space::lab);
    expectNear(whiteLab, {100, 0.0053, -0.0104}, 1e-4);
    // Because X/95.047 is a little above 1 and Z/108.883 a little above 1 too, a* and b* come out
    // small but not zero.
    EXPECT_NE(whiteLab.v[1], 0.0);

    const Tincture blackLab = ColorConversion::convert({{0, 0, 0, 1}, Space::rgb}, Space::lab);
    // Black maps to xyz 0, labF(0) is 0.137931034, and 116 × 0.137931034 − 16 = −0.000000056, so
    // L* is a hair below zero.
    EXPECT_EQ(blackLab.v[0], 116 * 0.137931034 - 16);
    EXPECT_LT(blackLab.v[0], 0.0);
    EXPECT_NEAR(blackLab.v[0], -0.000000056, 1e-9);
}

TEST(ColorConversion, HueLiesAboveZeroUpToAndIncluding360)
{
    struct Case {
        double a, b;
        double chroma, hue;
    };
    const Case cases[] = {
        {0, 0, 0, 360},      // grey: an angle of zero is 360, not 0
        {10, 0, 10, 360},
        {-10, 0, 10, 180},
        {0, -10, 10, 270},
        {-0.0, -0.0, 0, 180}, // atan2(-0, -0) is -π
        {0, 10, 10, 90},
        {10, -0.0, 10, 360},
        {-10, -0.0, 10, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b);
        const Tincture lch = ColorConversion::convert({{50, c.a, c.b, 1}, Space::lab}, Space::lch);
        EXPECT_EQ(lch.v[0], 50.0);
        EXPECT_DOUBLE_EQ(lch.v[1], c.chroma);
        EXPECT_DOUBLE_EQ(lch.v[2], c.hue);
    }
}

TEST(ColorConversion, HueToLabUsesTheTruncatedDegreeConstant)
{
    const Tincture lab = ColorConversion::convert({{50, 10, 90, 1}, Space::lch}, Space::lab);
    // EXPECT_EQ is exact because it recomputes the very expression convert_from_lch_to_lab uses.
    EXPECT_EQ(lab.v[1], 10 * std::cos(90 * 0.01745329251));
    EXPECT_NE(lab.v[1], 10 * std::cos(90 * (M_PI / 180)));
    // sin of the truncated 90° is still 1 to well within 1e-9, so b* is close to the chroma of 10.
    EXPECT_NEAR(lab.v[2], 10, 1e-9);
}

TEST(ColorConversion, OwnSpaceReturnsTheInputBitForBit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (Space space : Space::allCases()) {
        // Negative zero, NaN, infinity and an out-of-range opacity would all be altered or exposed
        // by any real arithmetic, so only a pure copy passes.
        const Tincture color{{-0.0, nan, inf, -7.5}, space};
        SCOPED_TRACE(space.rawValue());
        EXPECT_TRUE(sameBits(ColorConversion::convert(color, space), color));
        EXPECT_TRUE(sameBits(color.color(space), color));
    }
}

TEST(ColorConversion, EveryPairFollowsItsShortestChain)
{
    using C = ColorConversion;
    using Step = Tincture (*)(const Tincture&);
    struct Case {
        Space from, to;
        std::vector<Step> chain;
    };
    // Pairs with from equal to to are left out; they are covered by the identity test above.
    const std::vector<Case> cases = {
        {Space::rgb, Space::xyz, {&C::convert_from_rgb_to_xyz}},
        {Space::rgb, Space::lab, {&C::convert_from_rgb_to_xyz, &C::convert_from_xyz_to_lab}},
        {Space::rgb, Space::lch, {&C::convert_from_rgb_to_xyz, &C::convert_from_xyz_to_lab, &C::convert_from_lab_to_lch}},
        {Space::xyz, Space::rgb, {&C::convert_from_xyz_to_rgb}},
        {Space::xyz, Space::lab, {&C::convert_from_xyz_to_lab}},
        {Space::xyz, Space::lch, {&C::convert_from_xyz_to_lab, &C::convert_from_lab_to_lch}},
        {Space::lab, Space::rgb, {&C::convert_from_lab_to_xyz, &C::convert_from_xyz_to_rgb}},
        {Space::lab, Space::xyz, {&C::convert_from_lab_to_xyz}},
        {Space::lab, Space::lch, {&C::convert_from_lab_to_lch}},
        {Space::lch, Space::rgb, {&C::convert_from_lch_to_lab, &C::convert_from_lab_to_xyz, &C::convert_from_xyz_to_rgb}},
        {Space::lch, Space::xyz, {&C::convert_from_lch_to_lab, &C::convert_from_lab_to_xyz}},
        {Space::lch, Space::lab, {&C::convert_from_lch_to_lab}},
    };
    // Values that make every step non-trivial (a hue well inside (0, 360], a chromatic colour).
    const std::array<double, 4> input{63.0, 27.0, 141.0, 0.8};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.rawValue() << " to " << c.to.rawValue());
        Tincture expected{input, c.from};
        for (Step step : c.chain)
            expected = step(expected);
        const Tincture actual = ColorConversion::convert({input, c.from}, c.to);
        EXPECT_EQ(actual.space, c.to);
        // Applying the listed steps by hand and requiring identical bits shows convert runs
        // exactly these steps, in this order, and no others.
        EXPECT_TRUE(sameBits(actual, expected));
    }
}

TEST(ColorConversion, DirectStepsTagTheirTargetWhateverTheInputSays)
{
    const Tincture mislabelled{{255, 0, 0, 1}, Space::lch};
    // A direct step reads the components and ignores the tag, so red labelled lch still yields
    // red's xyz values.
    const Tincture xyz = ColorConversion::convert_from_rgb_to_xyz(mislabelled);
    EXPECT_EQ(xyz.space, Space::xyz);
    expectNear(xyz, {41.24, 21.26, 1.93}, 1e-9);
}

TEST(ColorConversion, OpacitySurvivesEveryConversion)
{
    // Out-of-range values such as −0.5 and 3.25 are included; every step copies element 3, so the
    // comparison can be exact.
    for (double opacity : {0.0, 0.37, 1.0, -0.5, 3.25}) {
        for (Space from : Space::allCases()) {
            for (Space to : Space::allCases()) {
                const Tincture color{{40, 20, 60, opacity}, from};
                EXPECT_EQ(ColorConversion::convert(color, to).opacity(), opacity)
                    << from.rawValue() << " to " << to.rawValue();
            }
        }
    }
}

TEST(ColorConversion, RoundTripsStayClose)
{
    for (double r : {0.0, 30.0, 128.0, 255.0}) {
        for (double g : {0.0, 200.0, 255.0}) {
            for (double b : {10.0, 99.0, 255.0}) {
                const Tincture rgb{{r, g, b, 1}, Space::rgb};
                for (Space via : {Space::xyz, Space::lab, Space::lch}) {
                    const Tincture back = rgb.color(via).color(Space::rgb);
                    SCOPED_TRACE(testing::Message() << r << "," << g << "," << b << " via " << via.rawValue());
                    // A quarter of a unit on the 0..255 scale absorbs the rounded constants in the
                    // chain.
                    expectNear(back, {r, g, b}, 0.25);
                }
            }
        }
    }
}

TEST(ColorConversion, OutOfGamutAndNonFiniteValuesPassThrough)
{
    // Nothing clamps: a colour outside sRGB stays outside it.
    const Tincture wide = ColorConversion::convert({{50, 120, -90, 1}, Space::lab}, Space::rgb);
    // lab (50, 120, −90) lies outside sRGB; the test only requires some channel to leave 0..255,
    // showing nothing clamps.
    EXPECT_TRUE(wide.v[0] > 255 || wide.v[1] < 0 || wide.v[2] > 255);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (std::array<double, 4> v : {std::array{nan, 0.0, 0.0, 1.0}, std::array{inf, 10.0, 10.0, 1.0}}) {
        for (Space to : {Space::xyz, Space::lab, Space::lch}) {
            const Tincture out = ColorConversion::convert({v, Space::rgb}, to);
            // A NaN or infinite red channel must leave at least one component non-finite, while
            // the opacity stays 1.
            EXPECT_FALSE(std::isfinite(out.v[0]) && std::isfinite(out.v[1]) && std::isfinite(out.v[2]))
                << to.rawValue();
            EXPECT_EQ(out.opacity(), 1.0);
        }
    }
}

TEST(ColorConversion, FirstUseFromManyThreadsAgrees)
{
    // The first conversion in this process happens on eight threads at once.
    std::vector<Tincture> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = ColorConversion::convert(kRed, Space::lch); });
    for (std::thread& thread : threads)
        thread.join();
    for (const Tincture& result : results)
        EXPECT_TRUE(sameBits(result, results.front()));
    ColorConversion::initialize(); // a no-op once built
    // Calling initialize after the table exists must not change later results.
    EXPECT_TRUE(sameBits(ColorConversion::convert(kRed, Space::lch), results.front()));
}

TEST(ColorConversion, SpaceTupleEqualityAndHash)
{
    using Tuple = ColorConversion::SpaceTuple;
    EXPECT_EQ((Tuple{Space::rgb, Space::lab}), (Tuple{Space::rgb, Space::lab}));
    EXPECT_NE((Tuple{Space::rgb, Space::lab}), (Tuple{Space::lab, Space::rgb}));
    std::unordered_set<Tuple> all;
    for (Space from : Space::allCases())
        for (Space to : Space::allCases())
            all.insert({from, to});
    // Sixteen distinct entries show that equality and the hash tell every ordered pair apart,
    // including swapped pairs.
    EXPECT_EQ(all.size(), 16u);
}
