// The library inside the real home-screen stand-in: a second process on the test's private bus,
// driven through its control interface while the test writes the shared preferences.
#include "HomeScreenClient.h"
#include "WorkspaceSwitch.h"

#include "shared/ARVUserDefaults.h"
#include "shared/ARVUtils.h"
#include "shared/PreferenceKeys.h"

#include <platform/ProcessTable.h>
#include <platform/testing/PrivateDisplay.h>
#include <platform/testing/TestSupport.h>

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>

#include <sys/stat.h>

using platform::testing::waitUntil;

namespace {

// Generous: sanitizer builds on a busy machine draw a few frames a second.
constexpr auto kFrameTimeout = std::chrono::seconds(60);

// Builds the state key from the screen name, so "lock" reads lockScreenWallpaperViews and "home"
// reads homeScreenWallpaperViews. An absent key or a failed call counts as 0 views.
int wallpaperViews(HomeScreenClient& host, const char* screen)
{
    return host.state().value(QString::fromLatin1(screen) + QStringLiteral("ScreenWallpaperViews")).toInt();
}

// Encodes a 40×80 image of one colour as PNG bytes, so the mean colour of the image is exactly
// that colour.
QByteArray solidPng(QColor color)
{
    QImage image(40, 80, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Both presets are stored before the process starts. With --unlocked the child opens on the home
// screen, where the preset key applies; the lock preset applies only after locking.
TEST(HomeScreenHost, PresetChangeCrossFadesAndLockingShowsTheLockScreenPreset)
{
    PreferenceKeys::preset.light.setValue(QStringLiteral("ocean"));
    PreferenceKeys::lockPreset.light.setValue(QStringLiteral("neon"));
    HomeScreenClient host({QStringLiteral("--unlocked")});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return wallpaperViews(host, "home") == 1; }));

    const MeanColor ocean = MeanColor::ofPreset("ocean");
    const MeanColor sunset = MeanColor::ofPreset("sunset");
    const MeanColor neon = MeanColor::ofPreset("neon");
    // Being within 40 of the preset's mean counts as showing that preset; the wait also covers the
    // first frames.
    ASSERT_TRUE(waitUntil([&] { return MeanColor::of(host.grabWallpaper()).distanceTo(ocean) < 40; }, kFrameTimeout));
    // Before the change, the distance to the next preset must be over 100 (checked below), so that
    // dropping under 40 afterwards is a real transition.
    const double before = MeanColor::of(host.grabWallpaper()).distanceTo(sunset);

    PreferenceKeys::preset.light.setValue(QStringLiteral("sunset"));
    std::vector<double> distances;
    // Each poll's distance is recorded, so a failure reports the last value reached.
    ASSERT_TRUE(waitUntil([&] {
        distances.push_back(MeanColor::of(host.grabWallpaper()).distanceTo(sunset));
        return distances.back() < 40;
    }, kFrameTimeout)) << "from " << before << " to " << distances.back();
    EXPECT_GT(before, 100);

    // Locking switches to the lock screen, whose view then shows the lock preset.
    ASSERT_EQ(host.setLocked(true), QString());
    ASSERT_TRUE(waitUntil([&] { return wallpaperViews(host, "lock") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return MeanColor::of(host.grabWallpaper()).distanceTo(neon) < 40; }, kFrameTimeout));
}

TEST(HomeScreenHost, AppearanceSwitchCrossFadesToTheOtherPresets)
{
    PreferenceKeys::preset.light.setValue(QStringLiteral("ocean"));
    PreferenceKeys::preset.dark.setValue(QStringLiteral("sunset"));
    PreferenceKeys::opacity.dark.setValue(1.0);
    HomeScreenClient host({QStringLiteral("--unlocked")});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return wallpaperViews(host, "home") == 1; }));
    const MeanColor sunset = MeanColor::ofPreset("sunset");
    ASSERT_TRUE(waitUntil([&] { return MeanColor::of(host.grabWallpaper()).distanceTo(MeanColor::ofPreset("ocean")) < 40; }, kFrameTimeout));

    // Switching the appearance over the control interface makes the dark preset key apply.
    ASSERT_EQ(host.call("xy.halcyra.HomeScreen.Control", "SetAppearance", {QStringLiteral("dark")}), QString());
    ASSERT_TRUE(waitUntil([&] { return MeanColor::of(host.grabWallpaper()).distanceTo(sunset) < 40; }, kFrameTimeout));
}

TEST(HomeScreenHost, PauseStopsTheMotionAndAStillGradientShufflesOnPause)
{
    HomeScreenClient host({QStringLiteral("--unlocked")});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return wallpaperViews(host, "home") == 1; }));

    // Moving at the stored speed: frames keep coming, and they change the picture.
    ASSERT_TRUE(waitUntil([&] { return host.wallpaperAnimating() && host.wallpaperFrames() > 0; }, kFrameTimeout));
    const QImage first = host.grabWallpaper();
    // A grab that differs from the first proves the frames change the picture, not only that
    // frames are counted.
    ASSERT_TRUE(waitUntil([&] { return host.grabWallpaper() != first; }, kFrameTimeout));

    // lowPowerMode is one pause reason. stillWallpaper gives a null image if frames keep coming
    // until the timeout.
    ASSERT_EQ(host.setState("lowPowerMode", true), QString());
    const QImage still = host.stillWallpaper(kFrameTimeout);
    ASSERT_FALSE(still.isNull()) << "still animating in low-power mode";
    // Once the picture is still, neither the picture nor the frame count may move again while the
    // pause lasts.
    const qulonglong stillFrames = host.wallpaperFrames();
    EXPECT_FALSE(host.wallpaperAnimating());
    EXPECT_EQ(host.grabWallpaper(), still);
    EXPECT_EQ(host.wallpaperFrames(), stillFrames);

    // Moving again once the pause ends; the speed is read while it moves.
    ASSERT_EQ(host.setState("lowPowerMode", false), QString());
    // More frames than at the pause show that the animation resumed.
    ASSERT_TRUE(waitUntil([&] { return host.wallpaperAnimating() && host.wallpaperFrames() > stillFrames; }, kFrameTimeout));

    // Speed 0: nothing moves, but every pause and resume cross-fades to a new colour order.
    PreferenceKeys::speed.light.setValue(0.0);
    const QImage resting = host.stillWallpaper(kFrameTimeout);
    ASSERT_FALSE(resting.isNull()) << "still animating at speed 0";
    const qulonglong restingFrames = host.wallpaperFrames();
    // At speed 0 a pause still presents frames, the cross-fade to a new colour order, so the count
    // rises above restingFrames. The picture the wallpaper settles on must then differ from the
    // resting one.
    ASSERT_EQ(host.setState("callScreen", true), QString());
    ASSERT_TRUE(waitUntil([&] { return host.wallpaperFrames() > restingFrames; }, kFrameTimeout)) << "no cross-fade on pause";
    const QImage reordered = host.stillWallpaper(kFrameTimeout);
    ASSERT_FALSE(reordered.isNull()) << "the cross-fade does not end";
    EXPECT_NE(reordered, resting);
}

// Whatever pauses the wallpaper, State() says it no longer animates once its frames stand still,
// so that a script waiting for that does not wait for ever, and the wallpaper moves again after.
TEST(HomeScreenHost, EveryPauseReasonEndsWithAStillPictureThatStateReports)
{
    struct Reason {
        const char* state;
        bool pausesWhen; // SetState(state, pausesWhen) pauses, the other value resumes
    };
    // screenOn pauses when it is turned off; every other reason pauses when it is turned on.
    const Reason reasons[] = {{"screenOn", false},   {"camera", true},     {"emergencyCall", true}, {"posterBoard", true},
                              {"callScreen", true},  {"activeCall", true}, {"lowPowerMode", true}};
    HomeScreenClient host; // on the lock screen, where every overlay may show
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return wallpaperViews(host, "lock") == 1; }));
    // Each pass first waits for new frames, which also proves that the previous reason's resume
    // worked.
    for (const Reason& reason : reasons) {
        SCOPED_TRACE(reason.state);
        const qulonglong moving = host.wallpaperFrames();
        ASSERT_TRUE(waitUntil([&] { return host.wallpaperAnimating() && host.wallpaperFrames() > moving; }, kFrameTimeout));

        // A pause must end in a still picture that State() reports as not animating, and the frame
        // count must then stay fixed.
        ASSERT_EQ(host.setState(reason.state, reason.pausesWhen), QString());
        ASSERT_FALSE(host.stillWallpaper(kFrameTimeout).isNull()) << "still animating";
        const qulonglong still = host.wallpaperFrames();
        EXPECT_FALSE(host.wallpaperAnimating());
        EXPECT_EQ(host.wallpaperFrames(), still);

        // The opposite value ends the pause.
        ASSERT_EQ(host.setState(reason.state, !reason.pausesWhen), QString());
        EXPECT_TRUE(waitUntil([&] { return host.wallpaperAnimating() && host.wallpaperFrames() > still; }, kFrameTimeout))
            << "no frames after the pause";
    }
}

// On another workspace the window is unmapped, though neither hidden nor minimised: nothing of it
// can be seen, so the wallpaper draws nothing, even for a new preset, until it comes back.
TEST(HomeScreenHost, AWindowOnAnotherWorkspaceDrawsNoFramesUntilItComesBack)
{
    // The window needs a real X display so it can be moved to another workspace; showOn() is
    // called before start().
    platform::testing::PrivateDisplay display;
    ASSERT_TRUE(display.start()) << display.error().toStdString();
    PreferenceKeys::lockPreset.light.setValue(QStringLiteral("ocean"));
    HomeScreenClient host;
    host.showOn(display.name());
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return wallpaperViews(host, "lock") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return host.wallpaperAnimating() && host.wallpaperFrames() > 0; }, kFrameTimeout));

    WorkspaceSwitch workspaces(display.name());
    // The test expects leave() to report 1 for the host's process id before it checks that the
    // wallpaper stops.
    ASSERT_EQ(workspaces.leave(host.processId()), 1);
    ASSERT_FALSE(host.stillWallpaper(kFrameTimeout).isNull()) << "still animating on another workspace";
    const qulonglong away = host.wallpaperFrames();
    // A new preset would cross-fade: read, but not drawn.
    PreferenceKeys::lockPreset.light.setValue(QStringLiteral("sunset"));
    // The state reporting the new preset shows that the change was read, so unchanged frames
    // afterwards mean it was not drawn.
    ASSERT_TRUE(waitUntil([&] { return host.state().value(QStringLiteral("wallpaperLockPreset")) == QStringLiteral("sunset"); },
                          kFrameTimeout));
    EXPECT_FALSE(host.wallpaperAnimating());
    EXPECT_EQ(host.wallpaperFrames(), away);

    // Coming back to the workspace must bring frames again.
    workspaces.comeBack();
    EXPECT_TRUE(waitUntil([&] { return host.wallpaperAnimating() && host.wallpaperFrames() > away; }, kFrameTimeout))
        << host.standardError().toStdString();
}

// In "both" the wallpaper runs while either screen shows, the lock/unlock slide included: the part
// of the home screen that the sliding lock screen uncovers shows the wallpaper, not the static
// image. The static image here is plain blue, the wallpaper warm.
TEST(HomeScreenHost, BothScreensShowTheWallpaperInTheMiddleOfTheSlide)
{
    PreferenceKeys::preset.light.setValue(QStringLiteral("sunset"));
    PreferenceKeys::lockPreset.light.setValue(QStringLiteral("sunset"));
    // A slower slide, so that three calls over the bus fit into its middle on a busy machine; the
    // phone's own size whatever the test's screen, for the rows below.
    HomeScreenClient host({QStringLiteral("--slide-duration"), QStringLiteral("3000"), QStringLiteral("--size"), QStringLiteral("390x844")});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    // A plain blue static image is installed first, so a blue mean in the uncovered band would
    // mean the static image showed instead of the warm wallpaper.
    ASSERT_EQ(host.call("xy.halcyra.HomeScreen.Wallpaper", "SetImages",
                        {QStringLiteral("light"), solidPng(QColor(0, 0, 255)), QStringLiteral("1.Aurivane.Test"), 0, 0.0, 3, 0}),
              QString());
    ASSERT_TRUE(waitUntil([&] { return wallpaperViews(host, "lock") == 1; }));
    const MeanColor blue{0, 0, 255};
    // A distance of over 150 from blue confirms that the lock screen shows the wallpaper, not the
    // static image, before any slide.
    ASSERT_TRUE(waitUntil([&] { return MeanColor::of(host.grabWallpaper()).distanceTo(blue) > 150; }, kFrameTimeout));

    // Between the icon grid and the dock the home screen shows nothing but its wallpaper.
    constexpr int kClearTop = 500;
    constexpr int kClearBottom = 700;
    const auto inTransition = [&] { return host.state().value(QStringLiteral("inTransition")).toBool(); };
    bool seen = false;
    // There are at most twelve attempts. Since the child starts locked, attempt 0 unlocks, attempt
    // 1 locks, and so on; the loop stops once a grab lands in the middle of a slide.
    for (int attempt = 0; attempt < 12 && !seen; ++attempt) {
        const bool locking = attempt % 2 == 1; // unlock, lock, unlock, ...
        ASSERT_EQ(host.setLocked(locking), QString());
        // The lock screen's lower edge moves one way in a slide, so whatever lies below it both
        // before and after the grab was uncovered in the grab.
        const QVariantMap before = host.state();
        const QImage screen = host.grab();
        const QVariantMap after = host.state();
        // Each slide must finish before the next setLocked, so that the next pair of state reads
        // brackets a fresh slide.
        ASSERT_TRUE(waitUntil([&] { return !inTransition(); }, std::chrono::seconds(20)));
        const auto cover = [](const QVariantMap& state) { return state.value(QStringLiteral("lockCover")).toDouble(); };
        // Only a grab with inTransition true both before and after lies inside a single slide.
        const bool midSlide = before.value(QStringLiteral("inTransition")).toBool() && after.value(QStringLiteral("inTransition")).toBool();
        // lockCover is the fraction of the height that the lock screen covers. The larger of the
        // two values, plus 4 rows, bounds what was uncovered, and the band never starts above row
        // 500. For example, cover 0.7 on 844 rows gives ceil(590.8) + 4 = 595, leaving rows 595 to
        // 700. Cover 0.8 gives 680, leaving only 20 rows, which is too few, so that attempt is
        // skipped.
        const int top = std::max(kClearTop, int(std::ceil(std::max(cover(before), cover(after)) * screen.height())) + 4);
        if (!midSlide || kClearBottom - top < 40)
            continue;
        seen = true;
        // Between the icon grid and the dock the band shows only wallpaper, so its mean must be
        // far from blue.
        const QImage uncovered = screen.copy(0, top, screen.width(), kClearBottom - top);
        EXPECT_GT(MeanColor::of(uncovered).distanceTo(blue), 150) << (locking ? "locking" : "unlocking") << ", rows from " << top;
    }
    EXPECT_TRUE(seen) << "no grab landed in the middle of a slide";
}

// One row of the enabling table: the two switches stored before start, the process arguments, and
// the number of views expected on each screen.
struct EnablingCase {
    const char* name;
    QStringList arguments;
    bool isEnabled;
    bool isCarPlayEnabled;
    int lockViews;
    int homeViews;
};

// Makes gtest print a case by its name alone.
void PrintTo(const EnablingCase& c, std::ostream* os)
{
    *os << c.name;
}

class HomeScreenEnabling : public ::testing::TestWithParam<EnablingCase> {};

TEST_P(HomeScreenEnabling, SwitchesReadAtLoadDecideWhetherAWallpaperExists)
{
    const EnablingCase& c = GetParam();
    // Both switches are stored before the process starts, because they are read at load.
    PreferenceKeys::isEnabled.setValue(c.isEnabled);
    PreferenceKeys::isCarPlayEnabled.setValue(c.isCarPlayEnabled);
    HomeScreenClient host(c.arguments);
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    // Only the built plug-in library is expected among the loaded plug-ins.
    EXPECT_EQ(host.state().value(QStringLiteral("loadedPlugins")).toStringList(), QStringList{QStringLiteral("libaurivane.so")});
    EXPECT_TRUE(waitUntil([&] { return wallpaperViews(host, "lock") == c.lockViews && wallpaperViews(host, "home") == c.homeViews; }))
        << wallpaperViews(host, "lock") << " " << wallpaperViews(host, "home");
    // With no wallpaper view at all, the child may report neither animation nor frames.
    if (c.lockViews + c.homeViews == 0) {
        // Only the static wallpaper: nothing that could move.
        EXPECT_FALSE(host.wallpaperAnimating());
        EXPECT_EQ(host.wallpaperFrames(), 0u);
    }
}

// The case names double as test names through the generator below. The last case shows that an
// unlisted --bundle-id leaves both screens without a view even with both switches on.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomeScreenEnabling,
    ::testing::Values(EnablingCase{"Disabled", {}, false, false, 0, 0},
                      EnablingCase{"EnabledOnTheLockScreen", {}, true, false, 1, 0},
                      EnablingCase{"CarPlayNotEnabled", {QStringLiteral("--mode"), QStringLiteral("carplay")}, true, false, 0, 0},
                      EnablingCase{"CarPlayEnabled", {QStringLiteral("--mode"), QStringLiteral("carplay")}, true, true, 0, 1},
                      EnablingCase{"CarPlayWallpaperProcess",
                                   {QStringLiteral("--mode"), QStringLiteral("carplay"), QStringLiteral("--bundle-id"),
                                    QStringLiteral("com.apple.CarPlayWallpaper")},
                                   true, true, 0, 1},
                      EnablingCase{"OtherProcess", {QStringLiteral("--bundle-id"), QStringLiteral("org.example.other")}, true, true, 0, 0}),
    [](const ::testing::TestParamInfo<EnablingCase>& info) { return std::string(info.param.name); });

TEST(HomeScreenHost, DisplayModeChoosesTheScreensThatCarryTheWallpaper)
{
    struct Row {
        double displayMode;
        int lockViewsLocked;
        int homeViewsUnlocked;
        int lockViewsUnlocked;
    };
    // Each row gives the stored display mode, the lock views while locked, then the home and lock
    // views once unlocked. Each row starts its own process after storing the mode and ends it when
    // host leaves scope.
    for (const Row& row : {Row{40, 1, 0, 1}, Row{80, 0, 1, 0}, Row{120, 1, 1, 0}}) {
        PreferenceKeys::displayMode.setValue(row.displayMode);
        HomeScreenClient host;
        ASSERT_TRUE(host.start()) << host.standardError().toStdString();
        EXPECT_TRUE(waitUntil([&] { return wallpaperViews(host, "lock") == row.lockViewsLocked; })) << row.displayMode;
        // The counts after unlocking are checked only once the slide is over.
        ASSERT_EQ(host.setLocked(false), QString());
        EXPECT_TRUE(waitUntil([&] {
            return !host.state().value(QStringLiteral("inTransition")).toBool() && wallpaperViews(host, "home") == row.homeViewsUnlocked
                && wallpaperViews(host, "lock") == row.lockViewsUnlocked;
        })) << row.displayMode;
    }
}

TEST(HomeScreenHost, RelaunchRestartsReadsTheNewValuesAndOpensTheTargetUrl)
{
    PreferenceKeys::lockPreset.light.setValue(QStringLiteral("ocean"));
    HomeScreenClient host;
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return wallpaperViews(host, "lock") == 1; }));

    PreferenceKeys::isEnabled.setValue(false); // takes effect with the restart only
    // Posts arrive in order: once the wallpaper has read the preset stored after it, the switch
    // has been read too.
    PreferenceKeys::lockPreset.light.setValue(QStringLiteral("sunset"));
    ASSERT_TRUE(waitUntil([&] { return host.state().value(QStringLiteral("wallpaperLockPreset")) == QStringLiteral("sunset"); },
                          kFrameTimeout))
        << host.state().value(QStringLiteral("wallpaperLockPreset")).toString().toStdString() << "\n"
        << host.standardError().toStdString();
    // The switch has been read, yet the running process keeps its lock view.
    EXPECT_EQ(wallpaperViews(host, "lock"), 1);

    // A target that is not an absolute URL is dropped with an error; the home screen restarts all
    // the same, as the caller ends itself and relies on that.
    ASSERT_EQ(host.call("xy.halcyra.HomeScreen.Relaunch", "Relaunch", {QStringLiteral("test"), 0u, QStringLiteral("not a url")}),
              QStringLiteral("xy.halcyra.HomeScreen.Error.InvalidTarget"));
    // A restart is over once State() answers again with a pid. A lock view count of 0 shows that
    // the new load read the disabled switch.
    ASSERT_TRUE(waitUntil([&] {
        const QVariantMap state = host.state();
        return state.contains(QStringLiteral("pid")) && state.value(QStringLiteral("lockScreenWallpaperViews")).toInt() == 0;
    }, std::chrono::seconds(20)))
        << host.standardError().toStdString();
    // The pid belongs to the same child, so the restart replaced the program image inside the same
    // process.
    EXPECT_EQ(host.state().value(QStringLiteral("pid")).toLongLong(), host.processId());
    EXPECT_TRUE(host.standardError().contains(
        QStringLiteral("homescreen: the target URL \"not a url\" is not an absolute URL; it is not opened")));
    // A target is opened from the restarted process's first turn, before it answers the bus.
    EXPECT_EQ(host.state().value(QStringLiteral("openedUrls")).toStringList(), QStringList());
    EXPECT_FALSE(host.standardError().contains(QStringLiteral("homescreen: opening")));

    const QString target = QStringLiteral("glowmesh://navigate/more");
    ASSERT_EQ(host.call("xy.halcyra.HomeScreen.Relaunch", "Relaunch", {QStringLiteral("test"), 0u, target}), QString());
    // The target must appear in the openedUrls list of the restarted process.
    ASSERT_TRUE(waitUntil([&] { return host.state().value(QStringLiteral("openedUrls")).toStringList() == QStringList{target}; },
                          std::chrono::seconds(20)))
        << host.standardError().toStdString();
    const QVariantMap state = host.state();
    EXPECT_EQ(state.value(QStringLiteral("pid")).toLongLong(), host.processId()); // restarted in place
    // Under its own name and path, as the process table lists it.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(host.processId()));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    EXPECT_EQ(comm.readAll().trimmed(), "homescreen");
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(host.processId())).symLinkTarget(),
              QFileInfo(QStringLiteral(HOMESCREEN_EXECUTABLE)).canonicalFilePath());
    EXPECT_EQ(state.value(QStringLiteral("windowTitle")).toString(), QStringLiteral("Home Screen"));
    // There is still no lock view, because the switch remains off.
    EXPECT_EQ(wallpaperViews(host, "lock"), 0);
    EXPECT_TRUE(waitUntil([&] { return host.standardError().contains(QStringLiteral("homescreen: opening glowmesh://navigate/more")); }));
}

TEST(HomeScreenHost, RelaunchRestartsWhateverTheTargetAndOpensOnlyAGoodOne)
{
    HomeScreenClient host;
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    struct Case { const char* what; QString target; QString error; QString logged; };
    // This target is 200027 characters, long enough to exceed one environment variable yet under
    // the 262144 limit named in the log message. Adding 100000 gives 300027, which is over that
    // limit.
    const QString longTarget = QStringLiteral("glowmesh://navigate/more?q=") + QString(200000, u'a');
    const Case cases[] = {
        // Longer than the environment takes in one variable.
        {"long", longTarget, QString(), QString()},
        {"too long", longTarget + QString(100000, u'a'), QStringLiteral("xy.halcyra.HomeScreen.Error.InvalidTarget"),
         QStringLiteral("is longer than 262144 characters; it is not opened")},
        {"control characters", QStringLiteral("glowmesh://x\u001b[2Jy"), QStringLiteral("xy.halcyra.HomeScreen.Error.InvalidTarget"),
         QStringLiteral("homescreen: the target URL \"glowmesh://x\\x1b[2Jy\" holds a control character; it is not opened")},
    };
    QStringList opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A non-empty state before each call proves that the previous restart finished.
        const QVariantMap before = host.state();
        ASSERT_FALSE(before.isEmpty());
        ASSERT_EQ(host.call("xy.halcyra.HomeScreen.Relaunch", "Relaunch", {QStringLiteral("test"), 0u, c.target}), c.error);
        // opened keeps the last accepted target; it is compared only in the cases that succeed.
        if (c.error.isEmpty())
            opened = QStringList{c.target};
        // Restarted: the new image has loaded its plug-in once more and answers with a fresh list
        // of opened URLs.
        const int starts = int(&c - cases) + 2;
        // A refused target leaves the restarted process with an empty openedUrls list.
        const QStringList expected = c.error.isEmpty() ? opened : QStringList{};
        ASSERT_TRUE(waitUntil([&] {
            if (host.standardError().count(QStringLiteral("homescreen: plug-in loaded: libaurivane.so")) != starts)
                return false;
            const QVariantMap state = host.state();
            return !state.isEmpty() && state.value(QStringLiteral("openedUrls")).toStringList() == expected;
        }, std::chrono::seconds(30)))
            << host.standardError().right(2000).toStdString();
        EXPECT_EQ(host.state().value(QStringLiteral("pid")).toLongLong(), host.processId());
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(host.standardError().contains(c.logged)) << host.standardError().right(2000).toStdString();
        }
    }
    // None of the three relaunches may have logged a failed restart.
    EXPECT_FALSE(host.standardError().contains(QStringLiteral("relaunch failed")));
}

TEST(HomeScreenHost, ARelaunchKeepsTheAppearanceChosenInTheWindowAndTheWindowFitsTheScreen)
{
    HomeScreenClient host; // started light
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    // The phone is taller than the test's screen: the whole of it is seen, smaller.
    const QImage screen = host.grab();
    // The grab keeps the 390:844 proportion, within 0.005, while being shorter than 844 rows.
    EXPECT_LT(screen.height(), 844);
    EXPECT_NEAR(double(screen.width()) / screen.height(), 390.0 / 844, 0.005);

    ASSERT_EQ(host.call("xy.halcyra.HomeScreen.Control", "SetAppearance", {QStringLiteral("dark")}), QString());
    // An empty target restarts the process without opening anything.
    ASSERT_EQ(host.call("xy.halcyra.HomeScreen.Relaunch", "Relaunch", {QStringLiteral("test"), 0u, QString()}), QString());
    // Two load lines mean the relaunched image has loaded its plug-in.
    ASSERT_TRUE(waitUntil([&] {
        return host.standardError().count(QStringLiteral("homescreen: plug-in loaded: libaurivane.so")) == 2 && !host.state().isEmpty();
    }, std::chrono::seconds(30)))
        << host.standardError().right(2000).toStdString();
    EXPECT_EQ(host.state().value(QStringLiteral("appearance")).toString(), QStringLiteral("dark"));
    // The relaunched window grabs at the same size as before.
    EXPECT_EQ(host.grab().size(), screen.size());
}

// The settings application stops the CarPlay screen by its program path when it restarts the home
// screen; the screen comes back as the platform's service manager brings it back, and reads the
// switch anew.
TEST(HomeScreenHost, ARestartStopsTheCarPlayScreenWhichComesBackWithTheNewSwitch)
{
    PreferenceKeys::isCarPlayEnabled.setValue(false);
    HomeScreenClient host({QStringLiteral("--mode"), QStringLiteral("carplay")});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    // In the carplay mode the pid that State() reports is the screen's. It changes when the screen
    // starts again, while the child itself keeps running.
    const qint64 firstScreen = host.state().value(QStringLiteral("pid")).toLongLong();
    const auto path = platform::ProcessTable::executablePath(pid_t(firstScreen));
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(QString::fromStdString(*path).endsWith(QString::fromLatin1(ARVUtils::kCarPlayWallpaperPathSuffix)))
        << *path;
    EXPECT_EQ(wallpaperViews(host, "home"), 0);
    EXPECT_EQ(host.state().value(QStringLiteral("windowTitle")).toString(), QStringLiteral("CarPlay Screen"));

    PreferenceKeys::isCarPlayEnabled.setValue(true);
    int terminations = 0;
    // The handler counts terminations for the wait below, and it is removed again right after.
    ARVUtils::setTerminateHandler([&] { ++terminations; });
    ARVUtils::performClearExit();
    EXPECT_TRUE(waitUntil([&] { return terminations == 1; }, std::chrono::seconds(20)));
    ARVUtils::setTerminateHandler(nullptr);

    // A new, different pid with one home view shows that the screen came back and read the switch,
    // which is now on.
    ASSERT_TRUE(waitUntil([&] {
        const QVariantMap state = host.state();
        const qint64 screen = state.value(QStringLiteral("pid")).toLongLong();
        return screen != 0 && screen != firstScreen && state.value(QStringLiteral("homeScreenWallpaperViews")).toInt() == 1;
    }, std::chrono::seconds(30)))
        << host.standardError().toStdString();
    // kill with signal 0 only checks whether the process exists; -1 means the old pid is gone.
    EXPECT_EQ(::kill(pid_t(firstScreen), 0), -1); // the first screen is gone
    EXPECT_TRUE(host.standardError().contains(QStringLiteral("the CarPlay screen ended by signal 15; starting it again")));

    // Quitting the screen ends the keeper as well.
    ASSERT_EQ(host.call("xy.halcyra.HomeScreen.Control", "Quit"), QString());
}

TEST(HomeScreenHost, PluginThatFailsToLoadIsReportedAndTheHostRuns)
{
    // A plug-in folder in the sandbox holds one file that is not a library and one copy of the
    // built library.
    const QString folder = platform::testing::sandboxPath() + QStringLiteral("/plugins");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile broken(folder + QStringLiteral("/broken.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a shared library");
    broken.close();
    ASSERT_TRUE(QFile::copy(QStringLiteral(AURIVANE_LIBRARY), folder + QStringLiteral("/libaurivane.so")));

    // --plugins points the process at that folder.
    HomeScreenClient host({QStringLiteral("--plugins"), folder});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    const QVariantMap state = host.state();
    const QStringList failed = state.value(QStringLiteral("failedPlugins")).toStringList();
    // Exactly one failure is expected, prefixed with its file name, while the good library still
    // loads.
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().startsWith(QStringLiteral("broken.so: "))) << failed.first().toStdString();
    EXPECT_EQ(state.value(QStringLiteral("loadedPlugins")).toStringList(), QStringList{QStringLiteral("libaurivane.so")});
    EXPECT_TRUE(waitUntil([&] { return host.standardError().contains(QStringLiteral("homescreen: plug-in not loaded: broken.so")); }));
    EXPECT_TRUE(waitUntil([&] { return wallpaperViews(host, "lock") == 1; }));
}

TEST(HomeScreenHost, StaticWallpaperStoreKeepsOneImagePerAppearance)
{
    // With the switch off only the static wallpaper shows, so the grabs compare directly against
    // the stored images.
    PreferenceKeys::isEnabled.setValue(false);
    HomeScreenClient host;
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    const char* wallpaper = "xy.halcyra.HomeScreen.Wallpaper";
    // Only the appearance, the image and the location vary between calls; the location defaults to
    // 3.
    auto setImages = [&](const QString& appearance, const QByteArray& png, int location = 3) {
        return host.call(wallpaper, "SetImages", {appearance, png, QStringLiteral("1.Aurivane.Test"), 0, 1.0, location, 0});
    };
    EXPECT_EQ(host.call(wallpaper, "ClearVideo"), QString());
    EXPECT_EQ(setImages(QStringLiteral("light"), solidPng(QColor(0, 0, 255))), QString());
    EXPECT_EQ(setImages(QStringLiteral("dark"), solidPng(QColor(255, 0, 0))), QString());
    // Each refused call must return its error name and leave the stored images unchanged.
    EXPECT_EQ(setImages(QStringLiteral("dark"), QByteArray("not a png")), QStringLiteral("xy.halcyra.HomeScreen.Error.InvalidImage"));
    // A 9000×1 one-bit image is still a valid PNG, yet it is refused with the same error as
    // undecodable data.
    QImage huge(9000, 1, QImage::Format_Mono);
    huge.fill(0);
    QByteArray hugePng;
    QBuffer hugeBuffer(&hugePng);
    hugeBuffer.open(QIODevice::WriteOnly);
    huge.save(&hugeBuffer, "PNG");
    EXPECT_EQ(setImages(QStringLiteral("dark"), hugePng), QStringLiteral("xy.halcyra.HomeScreen.Error.InvalidImage"));
    EXPECT_EQ(setImages(QStringLiteral("sepia"), solidPng(Qt::green)), QStringLiteral("xy.halcyra.HomeScreen.Error.InvalidImage"));
    EXPECT_EQ(setImages(QStringLiteral("dark"), solidPng(Qt::green), 7), QStringLiteral("xy.halcyra.HomeScreen.Error.InvalidLocation"));
    // State counts ClearVideo calls, and exactly one call was made above.
    EXPECT_EQ(host.state().value(QStringLiteral("clearVideoCount")).toInt(), 1);

    const MeanColor blue{0, 0, 255};
    const MeanColor red{255, 0, 0};
    // A distance within 2 of pure blue shows the light image in the light appearance.
    EXPECT_LT(MeanColor::of(host.grabWallpaper()).distanceTo(blue), 2);
    ASSERT_EQ(host.call("xy.halcyra.HomeScreen.Control", "SetAppearance", {QStringLiteral("dark")}), QString());
    EXPECT_LT(MeanColor::of(host.grabWallpaper()).distanceTo(red), 2); // the refused images changed nothing
}

// The desktop's settings portal with one setting, the colour scheme (0 none, 1 dark, 2 light).
class FakeSettingsPortal : public QDBusVirtualObject {
public:
    // Registers the object at the portal path and claims the portal's service name on the session
    // bus, where a process following the desktop looks for it.
    explicit FakeSettingsPortal(uint scheme)
        : m_scheme(scheme)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this);
        bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    // Stores the new scheme and emits SettingChanged, so a listener learns of it without reading
    // again.
    void setScheme(uint scheme)
    {
        m_scheme = scheme;
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                          QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(m_scheme));
        QDBusConnection::sessionBus().send(changed);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Only Read of the appearance colour-scheme is answered; returning false leaves every
        // other message unhandled.
        if (message.member() != QLatin1String("Read") || message.arguments().value(0) != QStringLiteral("org.freedesktop.appearance")
            || message.arguments().value(1) != QStringLiteral("color-scheme"))
            return false;
        // Read wraps the value twice.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(m_scheme))))));
        return true;
    }

private:
    uint m_scheme;
};

TEST(HomeScreenHost, AppearanceFollowsTheDesktopColourSchemeUnlessGiven)
{
    // Scheme 1 is set before the host starts, so the first read already gives dark.
    FakeSettingsPortal portal(1);
    HomeScreenClient host({QStringLiteral("--follow-desktop")});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    auto appearance = [&] { return host.state().value(QStringLiteral("appearance")).toString(); };
    EXPECT_TRUE(waitUntil([&] { return appearance() == QStringLiteral("dark"); })) << appearance().toStdString();
    portal.setScheme(2);
    EXPECT_TRUE(waitUntil([&] { return appearance() == QStringLiteral("light"); })) << appearance().toStdString();
    portal.setScheme(1);
    EXPECT_TRUE(waitUntil([&] { return appearance() == QStringLiteral("dark"); })) << appearance().toStdString();
}

// The desktop's power-profiles service under one of its two names; the name is registered and
// given up as the test says, as a daemon that starts and stops.
class FakePowerProfiles : public QDBusVirtualObject {
public:
    // The object is registered at once, but the name only through registerName(), so the service
    // can appear and vanish while the child runs.
    FakePowerProfiles(const char* name, const char* path, QString profile)
        : m_name(QString::fromLatin1(name))
        , m_path(QString::fromLatin1(path))
        , m_profile(std::move(profile))
    {
        QDBusConnection::sessionBus().registerVirtualObject(m_path, this);
    }

    void registerName() { QDBusConnection::sessionBus().registerService(m_name); }
    void unregisterName() { QDBusConnection::sessionBus().unregisterService(m_name); }

    void setProfile(const QString& profile)
    {
        m_profile = profile;
        QDBusMessage changed = QDBusMessage::createSignal(m_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("PropertiesChanged"));
        // PropertiesChanged carries the interface name, which here is the same as the service
        // name, then the changed ActiveProfile, then an empty list of invalidated properties.
        changed << m_name << QVariantMap{{QStringLiteral("ActiveProfile"), profile}} << QStringList();
        QDBusConnection::sessionBus().send(changed);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Answers only Get of ActiveProfile on this service's own interface.
        if (message.member() != QLatin1String("Get") || message.arguments().value(0).toString() != m_name
            || message.arguments().value(1).toString() != QLatin1String("ActiveProfile"))
            return false;
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_profile))));
        return true;
    }

private:
    QString m_name;
    QString m_path;
    QString m_profile;
};

// The fill of the status bar's battery on the screen in front: yellow in low-power mode, else white.
QColor batteryFill(HomeScreenClient& host)
{
    const QImage screen = host.grab();
    // A null grab gives an invalid QColor, which never matches an expected fill.
    return screen.isNull() ? QColor() : screen.pixelColor(screen.width() - 47, 24);
}

struct ProfileServiceCase {
    const char* name;
    const char* path;
};

void PrintTo(const ProfileServiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class HomeScreenPowerProfile : public ::testing::TestWithParam<ProfileServiceCase> {};

TEST_P(HomeScreenPowerProfile, StateAndBatteryFollowTheDesktopWhileItsServiceRuns)
{
    // The fake starts in power-saver but without its name, so the child cannot see it yet.
    FakePowerProfiles profiles(GetParam().name, GetParam().path, QStringLiteral("power-saver"));
    // --follow-desktop makes the child's system bus the test's session bus, which is where the
    // fake lives.
    HomeScreenClient host({QStringLiteral("--follow-desktop")});
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    // lowPowerMode is the mode in effect and the battery shows it; simulatedLowPowerMode is the
    // stand-in's own switch alone.
    std::string seen;
    // Waits until lowPowerMode, simulatedLowPowerMode and the battery fill all match, and records
    // the last state seen for the failure message.
    auto shows = [&](bool inEffect, bool simulated) {
        const QColor expectedFill = inEffect ? QColor(255, 214, 10) : QColor(255, 255, 255);
        return waitUntil([&] {
            const QVariantMap state = host.state();
            const QColor fill = batteryFill(host);
            seen = "lowPowerMode " + state.value(QStringLiteral("lowPowerMode")).toString().toStdString() + ", simulatedLowPowerMode "
                + state.value(QStringLiteral("simulatedLowPowerMode")).toString().toStdString() + ", battery " + fill.name().toStdString();
            return state.value(QStringLiteral("lowPowerMode")).toBool() == inEffect
                && state.value(QStringLiteral("simulatedLowPowerMode")).toBool() == simulated && fill == expectedFill;
        });
    };
    EXPECT_TRUE(shows(false, false)) << seen;

    // The daemon starts after the stand-in.
    profiles.registerName();
    // Registering the name alone, with no signal, must be noticed and the profile read.
    EXPECT_TRUE(shows(true, false)) << seen;
    profiles.setProfile(QStringLiteral("balanced"));
    EXPECT_TRUE(shows(false, false)) << seen;
    profiles.setProfile(QStringLiteral("power-saver"));
    EXPECT_TRUE(shows(true, false)) << seen;

    // It stops while in "power-saver", and starts again.
    profiles.unregisterName();
    // Losing the service ends low-power mode, even though the last profile was power-saver.
    EXPECT_TRUE(shows(false, false)) << seen;
    profiles.registerName();
    EXPECT_TRUE(shows(true, false)) << seen;
    profiles.unregisterName();
    EXPECT_TRUE(shows(false, false)) << seen;

    // The simulated switch, on the home screen.
    ASSERT_EQ(host.setLocked(false), QString());
    // The simulated switch is set on the home screen only once the unlock slide is over.
    ASSERT_TRUE(waitUntil([&] { return !host.state().value(QStringLiteral("inTransition")).toBool(); }));
    ASSERT_EQ(host.setState("lowPowerMode", true), QString());
    // The simulated switch alone puts low-power mode into effect.
    EXPECT_TRUE(shows(true, true)) << seen;
    ASSERT_EQ(host.setState("lowPowerMode", false), QString());
    EXPECT_TRUE(shows(false, false)) << seen;
}

INSTANTIATE_TEST_SUITE_P(BothNames, HomeScreenPowerProfile,
                         ::testing::Values(ProfileServiceCase{"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
                                           ProfileServiceCase{"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"}),
                         [](const ::testing::TestParamInfo<ProfileServiceCase>& info) {
                             // Each test name comes from the first letter of the service name.
                             return info.param.name[0] == 'o' ? std::string("UPower") : std::string("Hadess");
                         });

} // namespace

// A named pipe would hold the first open of the preferences file until someone writes to it; the
// home screen comes up with the defaults instead.
TEST(HomeScreenHost, ANamedPipeAtThePreferencesFileHoldsNothingUp)
{
    // A FIFO is created where the preferences file is expected, before the process starts.
    const QByteArray path = QFile::encodeName(ARVUserDefaults::standardUserDefaults().filePath());
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    HomeScreenClient host;
    ASSERT_TRUE(host.start()) << host.standardError().toStdString();
    // A non-empty plug-in list shows that startup went on past the preferences.
    EXPECT_FALSE(host.state().value("loadedPlugins").toStringList().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return wallpaperViews(host, "lock") == 1; })) << "the wallpaper is on, as by default";
    // The process logs that it met a named pipe.
    EXPECT_TRUE(host.standardError().contains("named pipe")) << host.standardError().toStdString();
}
