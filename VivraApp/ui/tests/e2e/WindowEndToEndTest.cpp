// The application's window against the real home-screen stand-in (with the wallpaper library
// from the build's plug-in folder) on the test's private bus.
#include "../UiFixture.h"

#include "VivraAppUi/overlay/AboutToDoView.h"
#include "VivraAppUi/switcher/SwitcherButton.h"
#include "VivraAppUi/switcher/SwitcherView.h"

#include "HomeScreenClient.h"

#include "platform/PhotoLibrary.h"
#include "platform/testing/TestSupport.h"

#include "shared/PreferenceKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

using platform::testing::waitUntil;

namespace {

class WindowWithHomeScreen : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // The preferences store keeps the folder of the process's first case; the home screen
        // must read the same file.
        const QFileInfo store(ARVUserDefaults::standardUserDefaults().filePath());
        qputenv("XDG_CONFIG_HOME", store.absolutePath().toUtf8());
    }

    static int wallpaperViews(HomeScreenClient& host)
    {
        const QVariantMap state = host.state();
        if (state.isEmpty())
            return -1;
        return state.value(QStringLiteral("lockScreenWallpaperViews")).toInt()
             + state.value(QStringLiteral("homeScreenWallpaperViews")).toInt();
    }
};

} // namespace

TEST_F(WindowWithHomeScreen, SwitchingOffAndLeavingRestartsTheHomeScreenWithoutTheWallpaper)
{
    HomeScreenClient host;
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return wallpaperViews(host) > 0; })) << host.standardError().toStdString();

    open();
    QTest::mouseClick(panel()->switcherView()->powerButton(), Qt::LeftButton);
    ASSERT_NE(panel()->aboutToDoView(), nullptr);
    // Leaving: a press on the hint minimises the window, which sends the application to the
    // background.
    QTest::mousePress(panel()->aboutToDoView(), Qt::LeftButton, {}, panel()->aboutToDoView()->rect().center());
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }, std::chrono::seconds(20)));
    EXPECT_FALSE(PreferenceKeys::isEnabled.value());
    EXPECT_TRUE(waitUntil([&] { return wallpaperViews(host) == 0; }, std::chrono::seconds(20))) << host.standardError().toStdString();
    EXPECT_EQ(host.state().value(QStringLiteral("pid")).toLongLong(), host.processId()); // restarted in place
}

TEST_F(WindowWithHomeScreen, SwitchingOnAgainBringsTheWallpaperBack)
{
    PreferenceKeys::isEnabled.setValue(false);
    HomeScreenClient host;
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    // The stand-in answers only after its plug-ins have seen its screens: the wallpaper library has
    // decided by now.
    ASSERT_FALSE(host.state().value(QStringLiteral("loadedPlugins")).toStringList().isEmpty());
    ASSERT_EQ(wallpaperViews(host), 0);

    // Switched off, the application offers to switch on as it opens; closing its window leaves it.
    open();
    ASSERT_NE(panel()->aboutToDoView(), nullptr);
    EXPECT_TRUE(panel()->aboutToDoView()->negate());
    window->close();
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(PreferenceKeys::isEnabled.value());
    EXPECT_TRUE(waitUntil([&] { return wallpaperViews(host) > 0; }, std::chrono::seconds(20))) << host.standardError().toStdString();
}

TEST_F(WindowWithHomeScreen, SaveToAlbumWritesAPictureOfThePreview)
{
    open();
    // The preview has drawn a frame.
    ASSERT_TRUE(waitUntil([&] { return !window->grab().toImage().isNull() && window->grab().toImage().pixelColor(5, 5) != Qt::black; }));
    QTest::mouseClick(panel()->switcherView()->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(vm()->isSavingSnapshot());
    ASSERT_TRUE(waitUntil([&] { return !vm()->isSavingSnapshot(); }, std::chrono::seconds(10)));
    const QDir pictures(platform::PhotoLibrary::folderPath());
    const QStringList files = pictures.entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QImage picture(pictures.filePath(files.first()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), window->size() * window->devicePixelRatio());
    // The preview without the panel: the card's place shows the gradient, not the material.
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() * 3 / 4);
    EXPECT_NE(middle, QColor(Qt::black));
    EXPECT_EQ(panel()->panelOpacity(), 1.0);
}
