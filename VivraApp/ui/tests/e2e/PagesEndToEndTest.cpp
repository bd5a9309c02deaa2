// The preset list and the settings page against the real home-screen stand-in (and the share
// target, where it is built) on the test's private bus.
#include "../UiFixture.h"

#include "pages/PresetRow_p.h"

#include "VivraAppUi/pages/MorePanelView.h"
#include "VivraAppUi/panel/NavigationStack.h"
#include "VivraAppUi/pages/PresetPanelView.h"
#include "VivraAppUi/pages/ValuePicker.h"

#include "HomeScreenClient.h"

#include "platform/testing/TestSupport.h"

#include "shared/PreferenceKeys.h"
#include "shared/PresetManager.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>

using platform::testing::waitUntil;

namespace {

// Generous: sanitizer builds on a busy machine draw a few frames a second.
constexpr auto kFrameTimeout = std::chrono::seconds(60);

// Runs the real UI against a started HomeScreenClient, sharing one preferences file with it.
class PagesWithHomeScreen : public UiFixture {
protected:
    void SetUp() override
    {
        // Runs the base set-up first, so the store is reset before its file path is read.
        UiFixture::SetUp();
        // The preferences store keeps the folder of the process's first case; the home screen
        // must read the same file.
        const QFileInfo store(ARVUserDefaults::standardUserDefaults().filePath());
        qputenv("XDG_CONFIG_HOME", store.absolutePath().toUtf8());
    }

    // Opening a link only queues a page request. route() delivers it so the page is on top before
    // the test goes on.
    void openPage(const char* link)
    {
        panel()->openURL(QUrl(QString::fromLatin1(link)));
        route();
    }

    static bool wallpaperShows(HomeScreenClient& host, const char* preset)
    {
        // The wallpaper counts as showing a preset when its mean colour lies within 40 of the
        // preset's mean. The tests below use the same bound.
        return MeanColor::of(host.grabWallpaper()).distanceTo(MeanColor::ofPreset(preset)) < 40;
    }
};

} // namespace

TEST_F(PagesWithHomeScreen, APresetChosenInTheListCrossFadesTheWallpaper)
{
    // Stored before the host starts, so the wallpaper begins on "ocean".
    PreferenceKeys::preset.light.setValue(QStringLiteral("ocean"));
    HomeScreenClient host({QStringLiteral("--unlocked")});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return wallpaperShows(host, "ocean"); }, kFrameTimeout)) << host.standardError().toStdString();

    open();
    openPage("glowmesh://navigate/preset");
    PresetPanelView* page = panel()->homePresetPage();
    ASSERT_EQ(panel()->navigationStack()->topPage(), page);
    PresetRow* sunset = page->row(QStringLiteral("sunset"));
    ASSERT_TRUE(sunset);
    // Scrolls the row into view, so the click lands on it rather than on a hidden spot.
    page->scrollArea()->ensureWidgetVisible(sunset);
    QTest::mouseClick(sunset, Qt::LeftButton);
    // Read right after the click with no event processing. The test expects the preference to be
    // written by the time mouseClick returns.
    EXPECT_EQ(PreferenceKeys::preset.light.value(), QStringLiteral("sunset"));

    // On the way the wallpaper is neither: a cross-fade, not a cut.
    const MeanColor target = MeanColor::ofPreset("sunset");
    // Distance from the target at the start; it must be over 100, so the wallpaper starts clearly
    // away from "sunset".
    const double before = MeanColor::of(host.grabWallpaper()).distanceTo(target);
    std::vector<double> distances;
    // Every poll appends its distance. The failure message then shows where the wallpaper started
    // and where it last stood.
    ASSERT_TRUE(waitUntil([&] {
        distances.push_back(MeanColor::of(host.grabWallpaper()).distanceTo(target));
        return distances.back() < 40;
    }, kFrameTimeout)) << "from " << before << " to " << distances.back();
    EXPECT_GT(before, 100);
}

TEST_F(PagesWithHomeScreen, SpeedZeroOnTheSettingsPageStillsTheRunningWallpaper)
{
    HomeScreenClient host({QStringLiteral("--unlocked")});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    // Moving at the stored speed until the new one arrives: frames keep coming.
    ASSERT_TRUE(waitUntil([&] { return host.wallpaperAnimating() && host.wallpaperFrames() > 1; }, kFrameTimeout))
        << host.standardError().toStdString();

    open();
    openPage("glowmesh://navigate/more");
    ValuePicker* speed = panel()->morePage()->renderPicker(QStringLiteral("Speed"));
    ASSERT_TRUE(speed);
    // Focus goes to the slider first so the key reaches it. Home moves it to its minimum, which
    // the test expects to be 0.
    speed->slider()->setFocus();
    QTest::keyClick(speed->slider(), Qt::Key_Home);
    EXPECT_EQ(PreferenceKeys::speed.light.value(), 0.0);
    EXPECT_EQ(speed->shownLabelText(), QStringLiteral("0.0"));

    // A null image means the frames never held still within the timeout. A later grab must match
    // the still one.
    const QImage still = host.stillWallpaper(kFrameTimeout);
    ASSERT_FALSE(still.isNull()) << "still animating at speed 0";
    EXPECT_EQ(host.grabWallpaper(), still);
}

TEST_F(PagesWithHomeScreen, APresetMadeByTheShareTargetAppearsAndCanBeChosen)
{
#ifndef HUECATCH_EXECUTABLE
    GTEST_SKIP() << "huecatch is not part of this build";
#else
    HomeScreenClient host({QStringLiteral("--unlocked")});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    open();
    openPage("glowmesh://navigate/preset/lock-screen");
    PresetPanelView* page = panel()->lockPresetPage();
    // Starts with no user-defined rows, so the later count of one can only be the shared preset.
    ASSERT_TRUE(page->userDefinedRows().isEmpty());

    // huecatch posts a palette image under a name and hands on the link it would open.
    QTemporaryDir dir;
    // A 60 by 20 image whose left 30 columns are red and whose right 30 are green, giving two
    // distinct colours.
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(QColor(20, 160, 90));
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 20; ++y)
            image.setPixelColor(x, y, QColor(230, 40, 60));
    ASSERT_TRUE(image.save(dir.filePath("palette.png")));
    QProcess huecatch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display. The two HUECATCH_TEST_ variables set the file the
    // opened link is written to and the name the palette is posted under.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HUECATCH_TEST_OPENED_LINKS", dir.filePath("links.txt"));
    environment.insert("HUECATCH_TEST_POST_NAME", "Shared Palette");
    huecatch.setProcessEnvironment(environment);
    huecatch.start(QStringLiteral(HUECATCH_EXECUTABLE), {dir.filePath("palette.png")});
    ASSERT_TRUE(huecatch.waitForFinished(60000));
    ASSERT_EQ(huecatch.exitCode(), 0) << huecatch.readAllStandardError().toStdString();
    QFile links(dir.filePath("links.txt"));
    ASSERT_TRUE(links.open(QIODevice::ReadOnly));
    // trimmed() removes any trailing newline the link was written with.
    const QUrl link(QString::fromUtf8(links.readAll()).trimmed());
    ASSERT_EQ(link.scheme(), QStringLiteral("glowmesh"));

    // The desktop forwards the link to the running application.
    panel()->openURL(link);
    // Uses waitUntil's default timeout, since the row appears without any wallpaper frames being
    // drawn.
    ASSERT_TRUE(waitUntil([&] { return page->userDefinedRows().size() == 1; }));
    PresetRow* row = page->userDefinedRows().first();
    EXPECT_EQ(row->title(), QStringLiteral("Shared Palette"));
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(PreferenceKeys::lockPreset.light.value(), row->name());
    EXPECT_EQ(row->checkmarkOpacity(), 1.0);

    // An empty string is the success result; anything else fails the test.
    ASSERT_EQ(host.setLocked(true), QString());
    const auto colors = PresetManager::shared().lookupPreset(row->name())->displayColors();
    ASSERT_FALSE(colors.empty());
    MeanColor shared;
    // Averages the preset's display colours, scaled by 255. For two colours with red 1.0 and 0.0,
    // the mean red is 255 * 1.0 / 2 + 255 * 0.0 / 2 = 127.5.
    for (const auto& color : colors) {
        shared.red += 255 * color.red / colors.size();
        shared.green += 255 * color.green / colors.size();
        shared.blue += 255 * color.blue / colors.size();
    }
    EXPECT_TRUE(waitUntil([&] { return MeanColor::of(host.grabWallpaper()).distanceTo(shared) < 40; }, kFrameTimeout))
        << host.standardError().toStdString();
#endif
}
