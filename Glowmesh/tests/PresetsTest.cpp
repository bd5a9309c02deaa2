/*
 * Checks the preset colour table: case order, raw values, hints, colour counts, exact raw-value
 * lookup, spot colours and alpha rules. VivraPreset is also checked for equality and hashing by
 * raw value, and it is used through a VivraColors reference. appleIntelligence draws its alphas at
 * random on each read, so the test seeds platform::RandomSource before reading it. The last two
 * tests cover VivraColors::make and colorFromHex, which scale integer channels by 1/255.
 */
#include "Glowmesh/ColorHex.h"
#include "Glowmesh/VivraColors.h"
#include "Glowmesh/VivraPreset.h"

#include <platform/Random.h>

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

using platform::PlatformColor;

namespace {

// Divides each channel by 255 and gives full opacity, matching how the table stores its colours.
PlatformColor rgb255(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0, 1.0};
}

} // namespace

TEST(VivraPreset, CasesRawValuesHintsAndCounts)
{
    struct Row {
        VivraPreset::Case value;
        const char* raw;
        const char* hint;
        std::size_t count;
    };
    // Rows follow allCases order, so the loop can check that each enum value equals its position.
    const Row rows[] = {
        {VivraPreset::sunrise, "sunrise", "Sunrise", 4},
        {VivraPreset::sunset, "sunset", "Sunset", 4},
        {VivraPreset::love, "love", "Love", 4},
        {VivraPreset::ocean, "ocean", "Ocean", 4},
        {VivraPreset::barbie, "barbie", "Barbie", 4},
        {VivraPreset::starry, "starry", "Starry", 4},
        {VivraPreset::jelly, "jelly", "Jelly", 4},
        {VivraPreset::lavandula, "lavandula", "Lavandula", 4},
        {VivraPreset::watermelon, "watermelon", "Watermelon", 4},
        {VivraPreset::dandelion, "dandelion", "Dandelion", 4},
        {VivraPreset::lemon, "lemon", "Lemon", 4},
        {VivraPreset::spring, "spring", "Spring", 4},
        {VivraPreset::summer, "summer", "Summer", 4},
        {VivraPreset::autumn, "autumn", "Autumn", 4},
        {VivraPreset::winter, "winter", "Winter", 4},
        {VivraPreset::neon, "neon", "Neon", 4},
        {VivraPreset::aurora, "aurora", "Aurora", 4},
        {VivraPreset::appleIntelligence, "appleIntelligence", "AI", 8},
        {VivraPreset::vivra, "vivra", "Vivra", 6},
    };
    const auto& all = VivraPreset::allCases();
    ASSERT_EQ(all.size(), std::size(rows));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(all[i].value(), row.value);
        EXPECT_EQ(static_cast<std::size_t>(row.value), i);
        EXPECT_EQ(all[i].rawValue(), row.raw);
        EXPECT_EQ(all[i].hint(), row.hint);
        EXPECT_EQ(all[i].colors().size(), row.count);
        // Every raw value round-trips through fromRawValue back to the same preset.
        EXPECT_EQ(VivraPreset::fromRawValue(row.raw), all[i]);
    }
}

TEST(VivraPreset, RawValueMatchIsExact)
{
    // Case changes, surrounding spaces, the empty string, hint texts and unknown names all fail,
    // so only the exact raw value matches.
    for (const char* raw : {"Sunrise", "SUNRISE", " sunrise", "sunrise ", "", "ai", "AI", "Vivra", "appleintelligence",
                            "inkAndWash"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(VivraPreset::fromRawValue(raw).has_value());
    }
    EXPECT_EQ(VivraPreset::fromRawValue("vivra")->value(), VivraPreset::vivra);
    EXPECT_EQ(VivraPreset::fromRawValue("appleIntelligence")->value(), VivraPreset::appleIntelligence);
}

TEST(VivraPreset, ColourRowsKeepTheirOrderAndScale)
{
    // Spot checks at both ends of several rows catch a shifted or reordered table.
    EXPECT_EQ(VivraPreset(VivraPreset::sunrise).colors().front(), rgb255(186, 143, 181));
    EXPECT_EQ(VivraPreset(VivraPreset::sunrise).colors().back(), rgb255(254, 227, 169));
    EXPECT_EQ(VivraPreset(VivraPreset::love).colors()[1], rgb255(243, 8, 32));
    EXPECT_EQ(VivraPreset(VivraPreset::neon).colors().back(), rgb255(74, 0, 217));
    EXPECT_EQ(VivraPreset(VivraPreset::aurora).colors().front(), rgb255(0, 209, 172));

    // vivra is given on the 0..1 scale in single precision, widened, at half opacity.
    const auto vivra = VivraPreset(VivraPreset::vivra).colors();
    // The values are float literals widened to double, so the expected colours carry float
    // rounding and alpha 0.5.
    EXPECT_EQ(vivra.front(), (PlatformColor{double(0.9586863f), double(0.6601258f), double(0.8447988f), 0.5}));
    EXPECT_EQ(vivra.back(), (PlatformColor{double(0.5567937f), double(0.9780794f), double(0.68935084f), 0.5}));
    // The widened float differs from the decimal written as a double, so the table cannot hold
    // double literals here.
    EXPECT_NE(vivra.front().red, 0.9586863);
}

TEST(VivraPreset, AlphaRules)
{
    for (const VivraPreset& preset : VivraPreset::allCases()) {
        // appleIntelligence is skipped because its alphas are random; the next test covers it.
        if (preset.value() == VivraPreset::appleIntelligence)
            continue;
        SCOPED_TRACE(preset.rawValue());
        // vivra is the only preset at half opacity; every other listed preset is opaque.
        const double expected = preset.value() == VivraPreset::vivra ? 0.5 : 1.0;
        for (const PlatformColor& color : preset.colors())
            EXPECT_EQ(color.alpha, expected);
    }
}

TEST(VivraPreset, AppleIntelligenceDrawsFreshAlphasOverStableColours)
{
    // Seed 7 makes the draws repeat from run to run, while each colors() call still draws new
    // alphas.
    platform::RandomSource::seed(7);
    const VivraPreset preset(VivraPreset::appleIntelligence);
    const auto first = preset.colors();
    const auto second = preset.colors();
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(second.size(), 8u);

    // withAlpha(1) on both sides compares only the RGB part of the end colours.
    EXPECT_EQ(first.front().withAlpha(1), rgb255(239, 176, 76));
    EXPECT_EQ(first.back().withAlpha(1), rgb255(126, 201, 238));
    bool anyAlphaDiffers = false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Setting alpha to 0 on both sides shows the RGB parts match between reads.
        EXPECT_EQ(first[i].withAlpha(0), second[i].withAlpha(0));
        for (double alpha : {first[i].alpha, second[i].alpha}) {
            // Every drawn alpha falls within 0.75..1.0.
            EXPECT_GE(alpha, 0.75);
            EXPECT_LE(alpha, 1.0);
        }
        anyAlphaDiffers |= first[i].alpha != second[i].alpha;
    }
    // At least one of the eight alphas differs between the two reads, so the alphas are not
    // cached.
    EXPECT_TRUE(anyAlphaDiffers);
}

TEST(VivraPreset, EqualityAndHashFollowTheRawValue)
{
    const VivraPreset starry(VivraPreset::starry);
    EXPECT_EQ(starry, *VivraPreset::fromRawValue("starry"));
    EXPECT_NE(starry, VivraPreset(VivraPreset::sunrise));
    // The hash equals std::hash of the raw value, consistent with equality by raw value.
    EXPECT_EQ(std::hash<VivraPreset>{}(starry), std::hash<std::string>{}("starry"));

    std::unordered_set<VivraPreset> set(VivraPreset::allCases().begin(), VivraPreset::allCases().end());
    set.insert(starry);
    // The 19 cases hash and compare as distinct, and inserting starry again does not add a 20th.
    EXPECT_EQ(set.size(), 19u);

    // Usable wherever any colour source is accepted.
    const VivraColors& source = starry;
    // The preset is read through a VivraColors reference and still yields its own last colour.
    EXPECT_EQ(source.colors().back(), rgb255(22, 30, 45));
}

TEST(VivraColors, MakeDividesWithoutClamping)
{
    struct Case {
        int r, g, b, a;
        PlatformColor expected;
    };
    // make divides by 255 and does not clamp: 300 gives about 1.176, -51 gives -0.2 and 510 gives
    // 2.
    const Case cases[] = {
        {255, 0, 0, 255, {1, 0, 0, 1}},
        {300, 0, 0, 255, {300 / 255.0, 0, 0, 1}},
        {-51, 510, 128, 0, {-0.2, 2, 128 / 255.0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VivraColors::make(c.r, c.g, c.b, c.a), c.expected);
    EXPECT_NEAR(VivraColors::make(300, 0, 0, 255).red, 1.176, 1e-3);
}

TEST(ColorHex, ReadsTheLowTwentyFourBits)
{
    struct Case {
        std::uint64_t hex;
        double alpha;
        PlatformColor expected;
    };
    // Bits above the low 24 are ignored, so 0xff123456 reads as 0x123456; alpha passes through
    // unclamped, even -2.
    const Case cases[] = {
        {0x000001, 1.0, {0, 0, 1 / 255.0, 1}},
        {0x123456, 1.0, {0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1}},
        {0xff123456, 1.0, {0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1}},
        {0xffffffffff000000, 1.0, {0, 0, 0, 1}},
        {0xffffff, 0.25, {1, 1, 1, 0.25}},
        {0x800000, -2.0, {128 / 255.0, 0, 0, -2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(colorFromHex(c.hex, c.alpha), c.expected);
    }
    // Without an alpha argument, colorFromHex gives full opacity.
    EXPECT_EQ(colorFromHex(0x1), (PlatformColor{0, 0, 1 / 255.0, 1}));
}
