#include "../LockScreenPage.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A click at point of the page, on whatever lies on top there.
void clickAt(QWidget& page, QPoint point)
{
    QWidget* hit = page.childAt(point);
    QWidget* target = hit ? hit : &page;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&page, point));
}

} // namespace

TEST(LockScreenPage, AClickOnTheCameraButtonAsksForTheCameraAtEverySize)
{
    struct Case {
        const char* name;
        ScreenMode mode;
        QSize size;
        int cameraClicks; // of a click on the camera and one on the flashlight
    };
    const Case cases[] = {
        {"phone", ScreenMode::phone, {390, 844}, 1},
        {"phone on a laptop", ScreenMode::phone, {354, 768}, 1},
        {"pad made smaller", ScreenMode::pad, {533, 768}, 1},
        {"CarPlay has no button", ScreenMode::carPlay, {800, 480}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockScreenPage page(c.mode);
        page.resize(c.size);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        QSignalSpy camera(&page, &LockScreenPage::cameraClicked);
        // The buttons' centres: 46 points in from the sides, 50 up from the bottom, 50 across.
        clickAt(page, QPoint(c.size.width() - 46 - 25, c.size.height() - 50 - 25));
        clickAt(page, QPoint(46 + 25, c.size.height() - 50 - 25));
        clickAt(page, QPoint(c.size.width() / 2, c.size.height() / 2));
        EXPECT_EQ(camera.count(), c.cameraClicks);
    }
}
