/*
 * Checks fittedSize and placed against tables of cases, each named in a trace so that a failing
 * case can be told apart. placed's result is also checked to lie inside the area whenever the
 * framed window fits.
 */
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

namespace placement = platform::windowPlacement;
using Shrink = placement::Shrink;

const QRect kLaptop(0, 0, 1366, 768);
// Starts 28 pixels from the top, leaving 740 high; with kTitleBar, 703 are left for content.
const QRect kBelowPanel(0, 28, 1366, 740); // a desktop panel along the top
const QMargins kTitleBar(0, 37, 0, 0);

} // namespace

TEST(WindowPlacement, AWindowTooLargeGivesWayAsItsKindAsks)
{
    struct Case {
        const char* name;
        QRect available;
        QMargins frame;
        QSize preferred;
        QSize minimum;
        Shrink shrink;
        QSize size;
    };
    // Under kBelowPanel the phone's factor is 703/844, about 0.833, so its width floors from 324.8
    // to 324. On a 300-pixel square the fit 300/844 falls below the minimum's 0.5, so 195×422
    // comes back. On the narrow screen, 600/820 gives a height of 863.
    const Case cases[] = {
        {"fits", QRect(0, 0, 1920, 1080), kTitleBar, {390, 844}, {320, 568}, Shrink::eachSide, {390, 844}},
        {"shorter", kBelowPanel, kTitleBar, {390, 844}, {320, 568}, Shrink::eachSide, {390, 703}},
        {"at the minimum", QRect(0, 0, 1024, 500), kTitleBar, {390, 844}, {320, 568}, Shrink::eachSide, {390, 568}},
        {"phone in proportion", kLaptop, {}, {390, 844}, {195, 422}, Shrink::proportionally, {354, 768}},
        {"phone under a title bar", kBelowPanel, kTitleBar, {390, 844}, {195, 422}, Shrink::proportionally, {324, 703}},
        {"pad in proportion", kLaptop, {}, {820, 1180}, {410, 590}, Shrink::proportionally, {533, 768}},
        {"car fits", kLaptop, kTitleBar, {800, 480}, {400, 240}, Shrink::proportionally, {800, 480}},
        {"no smaller than the minimum", QRect(0, 0, 300, 300), {}, {390, 844}, {195, 422}, Shrink::proportionally, {195, 422}},
        {"narrow screen", QRect(0, 0, 600, 1080), {}, {820, 1180}, {410, 590}, Shrink::proportionally, {600, 863}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size = placement::fittedSize(c.available, c.frame, c.preferred, c.minimum, c.shrink);
        EXPECT_EQ(size, c.size);
        if (c.shrink == Shrink::proportionally) {
            // Flooring each side loses under a pixel, so the aspect ratio is only compared within
            // 0.005.
            EXPECT_NEAR(double(size.width()) / size.height(), double(c.preferred.width()) / c.preferred.height(), 0.005);
        }
    }
}

TEST(WindowPlacement, TheWindowGoesWholeInsideTheFreeAreaCentredOrWhereItWas)
{
    struct Case {
        const char* name;
        QRect available;
        QMargins frame;
        QSize size;
        std::optional<QPoint> at;
        QRect geometry;
    };
    // In "too tall" the framed height 605 exceeds 500, so the lower limit 500−605 is negative and
    // the max puts the frame's top at 0 and the content at 37. In "moved in from below" the
    // frame's top goes from 400 up to 768−637=131, with the content at 168.
    const Case cases[] = {
        {"centred", kLaptop, {}, {354, 768}, std::nullopt, QRect(506, 0, 354, 768)},
        {"centred under a title bar", kBelowPanel, kTitleBar, {390, 703}, std::nullopt, QRect(488, 65, 390, 703)},
        {"on a second screen", QRect(1920, 0, 1366, 768), kTitleBar, {390, 731}, std::nullopt, QRect(2408, 37, 390, 731)},
        {"where it was", kBelowPanel, kTitleBar, {324, 703}, QPoint(40, 28), QRect(40, 65, 324, 703)},
        {"moved in from below", kLaptop, kTitleBar, {390, 600}, QPoint(900, 400), QRect(900, 168, 390, 600)},
        {"moved in from the right and above", kLaptop, {}, {390, 600}, QPoint(1200, -50), QRect(976, 0, 390, 600)},
        {"too tall: the title bar stays", QRect(0, 0, 1024, 500), kTitleBar, {390, 568}, QPoint(10, 200), QRect(10, 37, 390, 568)},
        {"too wide: the left edge stays", QRect(0, 0, 300, 768), {}, {320, 768}, std::nullopt, QRect(0, 0, 320, 768)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect geometry = placement::placed(c.available, c.frame, c.size, c.at);
        EXPECT_EQ(geometry, c.geometry);
        const QRect framed = geometry.marginsAdded(c.frame);
        // A window larger than the area cannot be contained, so only its exact geometry is checked
        // then.
        if (framed.width() <= c.available.width() && framed.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(framed));
        }
    }
}
