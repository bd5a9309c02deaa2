/*
 * Tests Tincture and its Space: the four spaces' raw values in a fixed order, and lookup that only
 * matches exactly. Components are stored without clamping, and the tuple getters convert into
 * their space before splitting out components. Expected converted values come from
 * ColorConversion::convert, so the getters are checked for agreement with it rather than against
 * fixed numbers.
 */
#include "Tincture/ColorConversion.h"
#include "Tincture/Tincture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

using Space = Tincture::Space;

TEST(TinctureSpace, RawValuesMatchExactly)
{
    const auto& all = Space::allCases();
    // The order of allCases() is part of the contract: index i must match expected[i].
    ASSERT_EQ(all.size(), 4u);
    const std::string_view expected[] = {"rgb", "lch", "lab", "xyz"};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rawValue(), expected[i]);
        EXPECT_EQ(Space::fromRawValue(expected[i]), all[i]);
        EXPECT_EQ(Tincture::spaceFromRawValue(expected[i]), all[i]);
    }
    using namespace std::string_view_literals;
    // Case changes, surrounding whitespace, a trailing newline and an embedded NUL all find no
    // space. The sv literal keeps "\0" as a fifth character.
    for (std::string_view bad : {"RGB"sv, "Lab"sv, " rgb"sv, "xyz "sv, ""sv, "hsv"sv, "lch\n"sv, "rgb\0"sv}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Space::fromRawValue(bad).has_value());
    }
}

TEST(Tincture, StoresValuesUnchangedAndReadsOpacity)
{
    // Values outside any usual range, such as 300 or an opacity of 1.75, are kept as given, and
    // opacity() reads v[3].
    const Tincture color{{300.0, -4.0, 0.5, 1.75}, Space::rgb};
    EXPECT_EQ(color.v, (std::array<double, 4>{300.0, -4.0, 0.5, 1.75}));
    EXPECT_EQ(color.space, Space::rgb);
    EXPECT_EQ(color.opacity(), 1.75);
}

TEST(Tincture, TupleGettersConvertFirst)
{
    const Tincture red{{255, 0, 0, 0.4}, Space::rgb};
    const Tincture lab = ColorConversion::convert(red, Space::lab);
    const Tincture lch = ColorConversion::convert(red, Space::lch);
    const Tincture xyz = ColorConversion::convert(red, Space::xyz);

    // A colour already in the space comes back unchanged.
    const auto rgba = red.rgba();
    EXPECT_EQ((std::array{rgba.r, rgba.g, rgba.b, rgba.a}), red.v);
    const auto rgbo = red.rgbo();
    EXPECT_EQ((std::array{rgbo.r, rgbo.g, rgbo.b, rgbo.o}), red.v);
    const auto rgb = red.rgb();
    // rgb() drops the fourth component, leaving 255, 0, 0.
    EXPECT_EQ((std::array{rgb.r, rgb.g, rgb.b}), (std::array{255.0, 0.0, 0.0}));

    const auto labo = red.labo();
    EXPECT_EQ((std::array{labo.l, labo.a, labo.b, labo.o}), lab.v);
    const auto labNoAlpha = red.lab();
    EXPECT_EQ((std::array{labNoAlpha.l, labNoAlpha.a, labNoAlpha.b}), (std::array{lab.v[0], lab.v[1], lab.v[2]}));

    const auto lcha = red.lcha();
    EXPECT_EQ((std::array{lcha.l, lcha.c, lcha.h, lcha.a}), lch.v);
    const auto lcho = red.lcho();
    EXPECT_EQ((std::array{lcho.l, lcho.c, lcho.h, lcho.o}), lch.v);
    EXPECT_EQ(red.lch().h, lch.v[2]);

    const auto xyza = red.xyza();
    EXPECT_EQ((std::array{xyza.x, xyza.y, xyza.z, xyza.a}), xyz.v);
    const auto xyzo = red.xyzo();
    EXPECT_EQ((std::array{xyzo.x, xyzo.y, xyzo.z, xyzo.o}), xyz.v);
    EXPECT_EQ(red.xyz().y, xyz.v[1]);

    // color(space) gives the same Tincture that ColorConversion::convert gives for that space.
    EXPECT_EQ(red.color(Space::lab), lab);
}

TEST(Tincture, EqualityIsExactAndHashingTreatsZerosAlike)
{
    const Tincture positive{{0.0, 1.0, 0.0, 1.0}, Space::lab};
    const Tincture negative{{-0.0, 1.0, -0.0, 1.0}, Space::lab};
    // == uses floating-point equality, where -0.0 equals 0.0, so the hash must also treat both
    // zeros alike to keep equal values together.
    EXPECT_EQ(positive, negative);
    EXPECT_EQ(std::hash<Tincture>{}(positive), std::hash<Tincture>{}(negative));

    EXPECT_NE(positive, (Tincture{positive.v, Space::xyz}));
    // Opacity one step above 1.0 already makes the colours unequal: no tolerance is applied.
    EXPECT_NE(positive, (Tincture{{0.0, 1.0, 0.0, std::nextafter(1.0, 2.0)}, Space::lab}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Tincture notANumber{{nan, 0, 0, 1}, Space::rgb};
    // NaN never equals itself, so a Tincture holding one is unequal to itself.
    EXPECT_NE(notANumber, notANumber);

    std::unordered_set<Tincture> set;
    for (Space space : Space::allCases())
        set.insert({positive.v, space});
    set.insert(negative);
    // Four entries: the space takes part in equality, so each space adds one, while negative
    // equals the lab entry and is not added again.
    EXPECT_EQ(set.size(), 4u);
}
