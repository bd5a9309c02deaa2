/*
 * Tests dominant colour extraction on small images built run by run, where each case's pixel
 * counts make the expected merges and shares easy to trace. Colours whose rounded CIE76 distance
 * is below 10 fold into an entry met earlier, shares are rounded up to hundredths, pixels of alpha
 * 150 or less are left out, and results must match across runs and pixel formats. Search helpers
 * find colours at an exact rounded distance, so each bound is tested at its very value. K-means,
 * averaging, errors on a null image and the text of a frequency are checked too.
 */
#include "Hueprobe/ColorDifference.h"
#include "Hueprobe/ColorSpaces.h"
#include "Hueprobe/DominantColors.h"

#include "ImageFixtures.h"

#include "platform/testing/PhotoLike.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace Hueprobe;
using platform::PlatformColor;

namespace {

double roundedCie76(const PlatformColor& l, const PlatformColor& r)
{
    // Rounds the distance to hundredths, so candidates are judged at the precision the bounds are
    // written in.
    return std::nearbyint(cie76(lab(l), lab(r)) * 100) / 100;
}

// A colour near base whose rounded CIE76 difference from it is exactly target.
std::optional<ColorRun> colorAtDistance(const ColorRun& base, double target)
{
    // Tries every offset from −14 to 14 in each channel, 29 × 29 × 29 candidates, and returns the
    // first that hits the target; the 1 in the run is its pixel count.
    for (int dr = -14; dr <= 14; ++dr) {
        for (int dg = -14; dg <= 14; ++dg) {
            for (int db = -14; db <= 14; ++db) {
                const ColorRun c{base.red + dr, base.green + dg, base.blue + db, 1};
                if (roundedCie76(byteColor(base.red, base.green, base.blue), byteColor(c.red, c.green, c.blue)) == target)
                    return c;
            }
        }
    }
    return std::nullopt;
}

std::vector<double> frequencies(const std::vector<ColorFrequency>& entries)
{
    std::vector<double> out;
    for (const ColorFrequency& entry : entries)
        out.push_back(entry.frequency());
    return out;
}

QImage gradientPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(20, 40, 120));
    gradient.setColorAt(0.5, QColor(230, 120, 40));
    gradient.setColorAt(1, QColor(250, 240, 200));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(width / 4, height / 4, width / 3, height / 3), QColor(30, 160, 60));
    return image;
}

} // namespace

TEST(DominantColors, MergesBelowTenAndKeepsTenApart)
{
    const ColorRun base{120, 80, 60, 2};
    // Base has 2 pixels and the other 1: at 9.99 the other joins base, which keeps its own colour
    // and the whole share; at 10.0 they stay apart as 2/3 and 1/3, rounded up to 0.67 and 0.34.
    for (const auto& [distance, merges] : {std::pair{9.99, true}, std::pair{10.0, false}}) {
        SCOPED_TRACE(distance);
        const std::optional<ColorRun> other = colorAtDistance(base, distance);
        ASSERT_TRUE(other);
        const auto result = dominantColorFrequencies(imageOfRuns({base, *other}), DominantColorQuality::best);
        if (merges) {
            ASSERT_EQ(result.size(), 1u);
            EXPECT_EQ(result[0].color(), byteColor(base.red, base.green, base.blue));
            EXPECT_EQ(result[0].frequency(), 1.0);
        } else {
            EXPECT_EQ(frequencies(result), (std::vector{0.67, 0.34}));
        }
    }
}

TEST(DominantColors, TieGoesToTheEarlierKeptEntry)
{
    // Two greys 10 or more apart with a third grey halfway, at the same rounded distance from both.
    std::optional<std::array<int, 3>> found;
    // Walks grey levels and offsets until the middle grey is equally far from the dark and the
    // light one and under 10 from each, while those two are 10 or more apart.
    for (int c = 30; c < 220 && !found; ++c) {
        for (int d = 1; d < 40 && !found; ++d) {
            for (int e = 1; e < 40 && !found; ++e) {
                const double left = roundedCie76(byteColor(c - d, c - d, c - d), byteColor(c, c, c));
                const double right = roundedCie76(byteColor(c + e, c + e, c + e), byteColor(c, c, c));
                if (left == right && left < 10 && roundedCie76(byteColor(c - d, c - d, c - d), byteColor(c + e, c + e, c + e)) >= 10)
                    found = std::array{c - d, c, c + e};
            }
        }
    }
    ASSERT_TRUE(found);
    const auto [dark, middle, light] = *found;
    // The middle grey must join whichever outer grey was kept first, whether it is the dark or the
    // light one.
    for (bool darkFirst : {true, false}) {
        SCOPED_TRACE(darkFirst);
        const int first = darkFirst ? dark : light;
        const int second = darkFirst ? light : dark;
        // Counts 3, 2 and 1 bring the first kept entry to 4 of 6 pixels.
        const auto result = dominantColorFrequencies(
            imageOfRuns({{first, first, first, 3}, {second, second, second, 2}, {middle, middle, middle, 1}}),
            DominantColorQuality::best);
        ASSERT_EQ(result.size(), 2u);
        EXPECT_EQ(result[0].color(), byteColor(first, first, first));
        EXPECT_EQ(frequencies(result), (std::vector{0.67, 0.34})); // 3 + 1 against 2
    }
}

TEST(DominantColors, NinthKeptEntryStaysOutEvenWhenItGrows)
{
    // Eight colours far apart, 5 pixels each, fill the eight entries before the grey is met ninth.
    std::vector<ColorRun> runs{{255, 0, 0, 5}, {0, 255, 0, 5}, {0, 0, 255, 5}, {255, 255, 0, 5},
                               {255, 0, 255, 5}, {0, 255, 255, 5}, {0, 0, 0, 5}, {255, 255, 255, 5},
                               {128, 128, 128, 4}};
    // Six near greys each add 1 to the grey, which ends at 10, above every other entry.
    for (const auto& [r, g, b] : {std::array{128, 128, 130}, std::array{128, 130, 128}, std::array{130, 128, 128},
                                  std::array{126, 128, 128}, std::array{128, 126, 128}, std::array{128, 128, 126}})
        runs.push_back({r, g, b, 1});
    // The expected 0.13 is taken over the 40 pixels of the eight reported colours, not over all 50
    // pixels.
    const auto result = dominantColorFrequencies(imageOfRuns(runs), DominantColorQuality::best);
    ASSERT_EQ(result.size(), 8u);
    for (const ColorFrequency& entry : result) {
        EXPECT_NE(entry.color(), byteColor(128, 128, 128));
        EXPECT_EQ(entry.frequency(), 0.13); // 5 of 40 is 0.125, rounded up
    }
    // With equal counts, red, met first, stays first.
    EXPECT_EQ(result[0].color(), byteColor(255, 0, 0));
}

TEST(DominantColors, SharesAreRoundedUp)
{
    // Each colour is 1/3 = 0.333…, rounded up to 0.34, so the shares add up to more than 1.
    const auto result = dominantColorFrequencies(imageOfRuns({{255, 0, 0, 1}, {0, 255, 0, 1}, {0, 0, 255, 1}}),
                                                 DominantColorQuality::best);
    EXPECT_EQ(frequencies(result), (std::vector{0.34, 0.34, 0.34}));
}

TEST(DominantColors, AlphaMustBeAbove150)
{
    // Red at alpha 150 is dropped although it has 3 pixels, so blue at 151 is the only colour and
    // has the whole share.
    const auto result = dominantColorFrequencies(imageOfRuns({{255, 0, 0, 3, 150}, {0, 0, 255, 1, 151}}),
                                                 DominantColorQuality::best);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].color(), byteColor(0, 0, 255));
    EXPECT_EQ(result[0].frequency(), 1.0);

    // A fully transparent image gives no colours, not an error, at both qualities.
    for (DominantColorQuality quality : {DominantColorQuality::fair, DominantColorQuality::best})
        EXPECT_TRUE(dominantColorFrequencies(solidImage(40, 30, Qt::transparent), quality).empty());
}

TEST(DominantColors, SolidImageIsOneColour)
{
    // 300 x 300 is reduced at fair and used as it is at best.
    for (DominantColorQuality quality : {DominantColorQuality::best, DominantColorQuality::fair, DominantColorQuality::low}) {
        // Every quality, low included, must give exactly pure red at share 1.
        const auto result = dominantColorFrequencies(solidImage(300, 300, QColor(255, 0, 0)), quality);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0].color(), (PlatformColor{1, 0, 0, 1}));
        EXPECT_EQ(result[0].frequency(), 1.0);
    }
}

TEST(DominantColors, PhotoGivesAtMostEightColoursAndTheSameOnEveryRun)
{
    const QImage photo = gradientPhoto(640, 360);
    const auto first = dominantColorFrequencies(photo, DominantColorQuality::fair);
    ASSERT_FALSE(first.empty());
    EXPECT_LE(first.size(), 8u);
    // Entries come in descending share.
    for (std::size_t i = 1; i < first.size(); ++i)
        EXPECT_GE(first[i - 1].frequency(), first[i].frequency());
    // The colours and shares of later runs must be identical to the first, not merely close.
    for (int run = 0; run < 3; ++run) {
        const auto again = dominantColorFrequencies(photo, DominantColorQuality::fair);
        ASSERT_EQ(again.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(again[i].color(), first[i].color());
            EXPECT_EQ(again[i].frequency(), first[i].frequency());
        }
    }
    // The iterative algorithm must report as many colours as the frequency list.
    EXPECT_EQ(dominantColors(photo, DominantColorQuality::fair, DominantColorAlgorithm::iterative).size(), first.size());
}

TEST(DominantColors, SamePixelsGiveTheSameColoursInEveryFormat)
{
    // Readers hand over opaque pixels as RGB32 (Qt's own readers) or RGBA8888 (ours); reduced to
    // the budget, each must count the same colours.
    const QImage photo = platform::testing::photoLike(1136, 640);
    const auto expected = dominantColorFrequencies(photo, DominantColorQuality::fair);
    // The pixels are opaque, so premultiplying leaves each byte as it was and all four layouts
    // carry the same colours.
    for (QImage::Format format : {QImage::Format_RGBA8888, QImage::Format_RGBX8888, QImage::Format_ARGB32,
                                  QImage::Format_ARGB32_Premultiplied}) {
        SCOPED_TRACE(int(format));
        const auto got = dominantColorFrequencies(photo.convertToFormat(format), DominantColorQuality::fair);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].color(), expected[i].color());
            EXPECT_EQ(got[i].frequency(), expected[i].frequency());
        }
    }
}

TEST(DominantColors, EmptyImageIsAnError)
{
    // Runs the call and returns the error of a thrown ImageColorException, or nothing if the call
    // returns; any other exception escapes and fails the test.
    const auto errorOf = [](auto&& run) -> std::optional<ImageColorError> {
        try {
            run();
        } catch (const ImageColorException& e) {
            return e.error();
        }
        return std::nullopt;
    };
    // A null image makes each entry point throw, each with its own error value.
    EXPECT_EQ(errorOf([] { dominantColorFrequencies(QImage(), DominantColorQuality::fair); }), ImageColorError::cgImageFailure);
    EXPECT_EQ(errorOf([] { dominantColors(QImage(), DominantColorQuality::fair, DominantColorAlgorithm::kMeansClustering); }),
              ImageColorError::ciImageFailure);
    EXPECT_EQ(errorOf([] { averageColor(QImage()); }), ImageColorError::ciImageFailure);
}

TEST(DominantColors, KMeansFindsTheClustersTheSameWayEveryTime)
{
    std::vector<ColorRun> runs;
    const std::vector<std::array<int, 3>> centres{{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {230, 230, 40},
                                                  {20, 20, 20}, {240, 240, 240}, {200, 40, 200}, {40, 200, 200}};
    // Each centre has 40 pixels and a neighbour at most 2 away has 10, so at width 50 each of the
    // 8 rows holds exactly one cluster.
    for (const auto& [r, g, b] : centres) {
        runs.push_back({r, g, b, 40});
        runs.push_back({r + 2, g + 1, b, 10}); // a little spread around each centre
    }
    const QImage image = imageOfRuns(runs, 50);
    const auto means = kMeansColors(image, kMeansPasses(DominantColorQuality::fair));
    ASSERT_EQ(means.size(), 8u);
    for (const auto& [r, g, b] : centres) {
        const bool found = std::any_of(means.begin(), means.end(), [&](const PlatformColor& m) {
            // A mean within 2 CIE76 units of a centre counts as found; the order of the means is
            // not checked.
            return difference(byteColor(r, g, b), m, DeltaEFormula::CIE76).value() < 2;
        });
        EXPECT_TRUE(found) << r << "," << g << "," << b;
    }
    // An explicit count of 10 passes must give the very same means.
    EXPECT_EQ(kMeansColors(image, 10), means);
    // Means come out opaque.
    for (const PlatformColor& mean : means)
        EXPECT_EQ(mean.alpha, 1.0);

    // Two colours fill all eight means.
    const auto two = dominantColors(imageOfRuns({{255, 0, 0, 30}, {0, 0, 255, 10}}), DominantColorQuality::low,
                                    DominantColorAlgorithm::kMeansClustering);
    ASSERT_EQ(two.size(), 8u);
    // The first two means are the input colours, the larger run first.
    EXPECT_EQ(two[0], (PlatformColor{1, 0, 0, 1}));
    EXPECT_EQ(two[1], (PlatformColor{0, 0, 1, 1}));
}

TEST(DominantColors, AverageWeighsColoursByAlpha)
{
    // Green has alpha 0 and so no weight in the colour; red and blue weigh 255 each, giving red =
    // 255 × 2 / 4 = 127.5 and blue the same, rounded to 128. Alpha is averaged over all 8 pixels:
    // 255 × 4 / 8 = 127.5, also 128.
    const PlatformColor average = averageColor(imageOfRuns({{255, 0, 0, 2}, {0, 0, 255, 2}, {0, 255, 0, 4, 0}}));
    EXPECT_EQ(average, (PlatformColor{128 / 255.0, 0, 128 / 255.0, 128 / 255.0}));
}

TEST(ColorFrequency, Description)
{
    // Components are written in shortest form after the colour space name, and the frequency after
    // a dash.
    EXPECT_EQ(ColorFrequency(PlatformColor{1, 0.5, 0, 1}, 0.25).description(),
              QStringLiteral("Color: extended sRGB 1 0.5 0 1 - Frequency: 0.25"));
}
