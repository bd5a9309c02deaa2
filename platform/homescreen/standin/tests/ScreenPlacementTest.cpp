/*
 * Checks screenPlacement::opening, which turns a device size from screenSizeOf, the screen's free
 * area and the frame's margins into a window geometry. The first test expects each mode to keep
 * the device's proportions and the framed window to be centred. The second covers a size asked for
 * and a window reopening at a remembered spot, moved just far enough that its frame stays on the
 * free area.
 */
#include "../ScreenMode.h"
#include "../ScreenPlacement.h"

#include <gtest/gtest.h>

namespace {

const QRect kLaptop(0, 0, 1366, 768);
const QRect kBelowPanel(0, 28, 1366, 740); // a desktop panel along the top
const QMargins kTitleBar(0, 37, 0, 0);

} // namespace

TEST(ScreenPlacement, OnALaptopScreenTheWholeDeviceIsSeenInProportion)
{
    struct Case {
        const char* name;
        ScreenMode mode;
        QRect available;
        QMargins frame;
        QSize size;
    };
    // Under the panel the free height is 740, and the 37-pixel title bar leaves 703, so the phone
    // is 703 tall and 324 wide. In the CarPlay and tall-screen cases the height stays below the
    // free height, so the window is not grown to fill it.
    const Case cases[] = {
        {"phone", ScreenMode::phone, kLaptop, {}, {354, 768}},
        {"phone under a panel and a title bar", ScreenMode::phone, kBelowPanel, kTitleBar, {324, 703}},
        {"pad", ScreenMode::pad, kBelowPanel, kTitleBar, {488, 703}},
        {"CarPlay fits", ScreenMode::carPlay, kBelowPanel, kTitleBar, {800, 480}},
        {"phone on a tall screen", ScreenMode::phone, QRect(0, 0, 1920, 1200), kTitleBar, {390, 844}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize device = screenSizeOf(c.mode);
        const QRect geometry = screenPlacement::opening(device, false, c.available, c.frame);
        EXPECT_EQ(geometry.size(), c.size);
        EXPECT_NEAR(double(geometry.width()) / geometry.height(), double(device.width()) / device.height(), 0.005);
        // Frame and all on the screen's free area, centred across it.
        const QRect framed = geometry.marginsAdded(c.frame);
        EXPECT_TRUE(c.available.contains(framed));
        // Both gaps use right(), which is left() + width() - 1 on each rect, so they compare
        // evenly: a 324-wide frame on 1366 leaves 521 on each side.
        EXPECT_LE(std::abs((framed.left() - c.available.left()) - (c.available.right() - framed.right())), 1);
    }
}

TEST(ScreenPlacement, ASizeAskedForIsKeptAndARelaunchComesBackWhereTheWindowWas)
{
    // Asked for on the command line: kept, and placed as far inside as it goes.
    const QRect asked = screenPlacement::opening({1920, 1080}, true, kLaptop, kTitleBar);
    EXPECT_EQ(asked, QRect(0, 37, 1920, 1080));

    struct Case {
        const char* name;
        QRect available;
        QPoint was;
        QPoint frameTopLeft;
    };
    const QRect tall(0, 0, 1920, 1200);
    // Off the right edge, x becomes 1366 - 324 = 1042. Under the panel the frame fills all 740
    // rows, so its top is always 28 there. On the tall screen 2500 becomes 1920 - 390 = 1530,
    // while y 300 still fits.
    const Case cases[] = {
        {"where it was", tall, {700, 150}, {700, 150}},
        {"where it was on a laptop", kBelowPanel, {60, 28}, {60, 28}},
        {"below the screen's end", kBelowPanel, {900, 500}, {900, 28}},
        {"off the right edge", kBelowPanel, {1300, 100}, {1042, 28}},
        {"above the panel", kBelowPanel, {-20, 0}, {0, 28}},
        {"on a screen gone", tall, {2500, 300}, {1530, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize phone = screenSizeOf(ScreenMode::phone);
        const QRect geometry = screenPlacement::opening(phone, false, c.available, kTitleBar, c.was);
        EXPECT_EQ(geometry.size(), c.available == tall ? phone : QSize(324, 703));
        EXPECT_EQ(geometry.marginsAdded(kTitleBar).topLeft(), c.frameTopLeft);
    }
}
