/*
 * Tests WidgetSnapshotWindow against a plain window that holds a preview widget and a button. One
 * test turns user interaction off and on and counts the clicks that reach the button. The other
 * follows the snapshot's shown state and grab as the window hides and the preview is deleted.
 * click() sends a press and a release straight to the button with sendEvent, so only an event
 * filter or the button itself can keep a click from counting.
 */
#include "VivraAppUi/window/WidgetSnapshotWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with a preview and a button; clicks on the button are counted.
class StilledWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(120, 200);
        auto* layout = new QVBoxLayout(&window);
        preview = new QWidget(&window);
        button = new QPushButton("Tap", &window);
        layout->addWidget(preview);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
    }

    void click()
    {
        const QPointF at(5, 5);
        // The release reports NoButton as the held buttons, because no button is down once it is
        // released.
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QApplication::sendEvent(button, &release);
    }

    QWidget window;
    QWidget* preview = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;
};

} // namespace

TEST_F(StilledWindow, SwallowsInputToTheWholeWindowUntilGivenBack)
{
    auto snapshot = std::make_unique<WidgetSnapshotWindow>(preview);
    snapshot->setUserInteractionEnabled(false);
    click();
    EXPECT_EQ(clicks, 0) << "the window takes no input while it is still";
    // Input is blocked without disabling the button, so the window looks no different while still.
    EXPECT_TRUE(button->isEnabled()) << "nothing greys in the picture";
    snapshot->setUserInteractionEnabled(true);
    click();
    EXPECT_EQ(clicks, 1);

    snapshot->setUserInteractionEnabled(false);
    // The snapshot is destroyed while still blocking input, and the next click must count again.
    snapshot.reset();
    click();
    EXPECT_EQ(clicks, 2) << "a snapshot that goes gives the input back";
}

TEST_F(StilledWindow, PicturesTheWholeWindowWhileThePreviewShows)
{
    WidgetSnapshotWindow snapshot(preview);
    EXPECT_TRUE(snapshot.isShown());
    // grab() is in device pixels, so its size is the window's logical size times the device pixel
    // ratio.
    EXPECT_EQ(snapshot.grab().size(), window.size() * window.devicePixelRatio());
    window.hide();
    EXPECT_FALSE(snapshot.isShown());
    window.show();
    // Once the preview is gone, the snapshot reports itself hidden and its grab is null. Turning
    // interaction off then has no effect, so the click still counts.
    delete preview;
    EXPECT_FALSE(snapshot.isShown());
    EXPECT_TRUE(snapshot.grab().isNull());
    snapshot.setUserInteractionEnabled(false); // nothing to still
    click();
    EXPECT_EQ(clicks, 1);
}
