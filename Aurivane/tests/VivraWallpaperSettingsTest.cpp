/*
 * Tests VivraWallpaperSettings through private instances built with a throttle timer the test
 * fires by hand, so each pause decision can be seen both before and after delivery. The fixture
 * drains the main queue to run the construction's call and power reads, then drains the throttle,
 * leaving a settled object. Parameterised cases and loops set all ten flags through apply and
 * compare the immediate decision with the delivered isPaused. Tests outside the fixture use the
 * process-wide shared instance, its first use from two threads, and the library's functions
 * exported by name.
 */
#include "Aurivane/AurivaneRuntime.h"
#include "Aurivane/VivraWallpaperSettings.h"

#include "shared/ARVUserDefaults.h"
#include "shared/PreferenceKeys.h"

#include <platform/CallCenter.h>
#include <platform/Notify.h>
#include <platform/PowerState.h>
#include <platform/testing/ManualThrottleTimer.h>
#include <platform/testing/NotifyProbe.h>
#include <platform/testing/TestSupport.h>

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using platform::testing::ManualThrottleTimer;
using platform::testing::waitUntil;

// Builds private instances with a throttle timer the test ends by hand.
class VivraWallpaperSettingsTestAccess {
public:
    // Hands the constructor a ManualThrottleTimer over the caller's State, so the caller decides
    // when each throttle interval ends; the fixture declares timer before settings, so the State
    // is destroyed last.
    static std::unique_ptr<VivraWallpaperSettings> create(ManualThrottleTimer::State& timer)
    {
        return std::unique_ptr<VivraWallpaperSettings>(new VivraWallpaperSettings(std::make_unique<ManualThrottleTimer>(timer)));
    }
    // Reads the decision directly, before any throttle delivery changes isPaused.
    static bool shouldEnableDynamicWallpaper(const VivraWallpaperSettings& settings) { return settings.shouldEnableDynamicWallpaper(); }
};

namespace {

using Access = VivraWallpaperSettingsTestAccess;

// The defaults describe a lit screen with nothing shown, which pauses in every display mode
// because no screen is visible.
struct Flags {
    bool lock = false;
    bool home = false;
    bool transition = false;
    bool camera = false;
    bool emergencyCall = false;
    bool posterBoard = false;
    bool screenOn = true;
    bool inCall = false;
    bool callScreen = false;
    bool lowPower = false;
};

// Every setter calls updateStatus, so one apply sends ten decisions into the throttle; once
// drained, only the last, made with all flags set, counts.
void apply(VivraWallpaperSettings& settings, const Flags& f)
{
    settings.setIsLockScreenVisible(f.lock);
    settings.setIsHomeScreenVisible(f.home);
    settings.setIsLockScreenInTransition(f.transition);
    settings.setIsLockScreenCameraVisible(f.camera);
    settings.setIsLockScreenEmergencyCallVisible(f.emergencyCall);
    settings.setIsPosterBoardVisible(f.posterBoard);
    settings.setIsScreenOn(f.screenOn);
    settings.setIsInCall(f.inCall);
    settings.setIsInCallServiceVisible(f.callScreen);
    settings.setIsInLowPowerMode(f.lowPower);
}

// Ends intervals until the throttle has nothing left to deliver.
void drain(ManualThrottleTimer::State& timer)
{
    // Firing repeats until a call delivers nothing.
    while (ManualThrottleTimer::fire(timer)) {
    }
}

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = Access::create(timer);
        // The construction's call and power reads run on the main queue.
        ASSERT_TRUE(platform::testing::drainMainQueue());
        // Settles the decisions those reads sent, so each test starts with nothing pending.
        drain(timer);
    }

    ManualThrottleTimer::State timer;
    std::unique_ptr<VivraWallpaperSettings> settings;
};

struct DecisionCase {
    const char* name;
    double displayMode;
    bool lowPowerAllowed;
    Flags flags;
    bool runs;
};

void PrintTo(const DecisionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Decision : public SettingsFixture, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(Decision, PausesExactlyWhenTheRulesSay)
{
    const DecisionCase& c = GetParam();
    PreferenceKeys::displayMode.setValue(c.displayMode);
    PreferenceKeys::isLowPowerModeAllowed.setValue(c.lowPowerAllowed);
    apply(*settings, c.flags);
    // The immediate decision is checked first; isPaused is checked only after draining, since
    // until then it holds the fixture's settled value.
    EXPECT_EQ(Access::shouldEnableDynamicWallpaper(*settings), c.runs);
    drain(timer);
    EXPECT_EQ(settings->isPaused(), !c.runs);
}

Flags lockVisible(bool transition = false)
{
    Flags f;
    f.lock = true;
    f.transition = transition;
    return f;
}

Flags homeVisible()
{
    Flags f;
    f.home = true;
    return f;
}

Flags lowPower(Flags f)
{
    f.lowPower = true;
    return f;
}

// The cases pin each display mode by what it shows: 40 the lock screen only, 80 the home screen
// only, 80.5 and 120 both. The lock-in-transition rule pauses only when the mode shows the lock
// screen without the home screen, so it pauses at 40 but not at 120.
INSTANTIATE_TEST_SUITE_P(
    Rules, Decision,
    ::testing::Values(
        DecisionCase{"Mode40LockScreen", 40, false, lockVisible(), true},
        DecisionCase{"Mode40HomeScreen", 40, false, homeVisible(), false},
        DecisionCase{"Mode40LockInTransition", 40, false, lockVisible(true), false},
        DecisionCase{"Mode80LockScreenOnly", 80, false, lockVisible(), false},
        DecisionCase{"Mode80HomeScreen", 80, false, homeVisible(), true},
        DecisionCase{"Mode80HomeScreenDuringLockTransition", 80, false, [] { Flags f = homeVisible(); f.transition = true; return f; }(), true},
        DecisionCase{"Mode80_5LockScreen", 80.5, false, lockVisible(), true},
        DecisionCase{"Mode80_5HomeScreen", 80.5, false, homeVisible(), true},
        DecisionCase{"Mode120LockInTransition", 120, false, lockVisible(true), true},
        DecisionCase{"Mode120HomeScreen", 120, false, homeVisible(), true},
        DecisionCase{"Mode120NothingVisible", 120, false, Flags{}, false},
        DecisionCase{"LowPowerPauses", 120, false, lowPower(homeVisible()), false},
        DecisionCase{"LowPowerAllowedRuns", 120, true, lowPower(homeVisible()), true},
        // Allowed low power leaves the decision to the later rules.
        DecisionCase{"LowPowerAllowedLockOnlyInTransition", 40, true, lowPower(lockVisible(true)), false}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsFixture, EveryPauseCausePausesInEveryDisplayMode)
{
    const std::vector<std::pair<const char*, void (*)(Flags&)>> causes{
        {"screen off", [](Flags& f) { f.screenOn = false; }},
        {"active call", [](Flags& f) { f.inCall = true; }},
        {"call screen", [](Flags& f) { f.callScreen = true; }},
        {"camera", [](Flags& f) { f.camera = true; }},
        {"emergency call", [](Flags& f) { f.emergencyCall = true; }},
        {"poster board", [](Flags& f) { f.posterBoard = true; }},
    };
    for (double mode : {40.0, 80.0, 120.0}) {
        PreferenceKeys::displayMode.setValue(mode);
        // Low power is allowed throughout, so only the listed cause can pause.
        PreferenceKeys::isLowPowerModeAllowed.setValue(true);
        for (const auto& [name, cause] : causes) {
            Flags flags;
            // Shows what each mode displays: 40 gives lock only, 80 home only, 120 both, so the
            // baseline runs in every mode.
            flags.lock = mode <= 40 || mode > 80;
            flags.home = mode > 40;
            apply(*settings, flags);
            // The baseline must run, or a pause would prove nothing about the cause.
            ASSERT_TRUE(Access::shouldEnableDynamicWallpaper(*settings)) << "without " << name << ", mode " << mode;
            // cause edits the local copy, which apply then writes in full.
            cause(flags);
            apply(*settings, flags);
            EXPECT_FALSE(Access::shouldEnableDynamicWallpaper(*settings)) << name << ", mode " << mode;
            drain(timer);
            EXPECT_TRUE(settings->isPaused()) << name << ", mode " << mode;
        }
    }
}

TEST_F(SettingsFixture, StoredValuesOfTheWrongTypeReadAsDefaults)
{
    ARVUserDefaults::standardUserDefaults().setObject(QStringLiteral("forty"), QStringLiteral("displayMode"));
    ARVUserDefaults::standardUserDefaults().setObject(QStringLiteral("maybe"), QStringLiteral("isLowPowerModeAllowed"));
    // Both keys hold strings, so the typed reads fall back: display mode 120, low power not
    // allowed, and mode 120 shows both screens.
    EXPECT_EQ(settings->displayMode(), 120.0);
    EXPECT_FALSE(settings->isLowPowerModeAllowed());
    EXPECT_TRUE(settings->shouldDisplayInLockScreen());
    EXPECT_TRUE(settings->shouldDisplayInHomeScreen());
}

TEST_F(SettingsFixture, LockScreenColoursOnlyWhileTheHomeScreenIsHidden)
{
    struct Row {
        bool lock;
        bool home;
        bool inLockScreen;
    };
    // isInLockScreen is lock visible and home hidden, recomputed in each setter without the
    // throttle, so only the first row is true.
    for (const Row& row : {Row{true, false, true}, Row{true, true, false}, Row{false, true, false}, Row{false, false, false}}) {
        settings->setIsLockScreenVisible(row.lock);
        settings->setIsHomeScreenVisible(row.home);
        EXPECT_EQ(settings->isInLockScreen(), row.inLockScreen) << row.lock << row.home;
    }
}

TEST_F(SettingsFixture, BurstWithinTheIntervalEndsInTheLastDecision)
{
    PreferenceKeys::displayMode.setValue(120.0);
    std::vector<bool> announced;
    QObject::connect(settings.get(), &VivraWallpaperSettings::isPausedChanged, [&](bool paused) { announced.push_back(paused); });

    settings->setIsHomeScreenVisible(true); // runs: passes when the loop turns
    EXPECT_TRUE(announced.empty());
    // Firing ends the interval and delivers the single pending decision, false.
    ASSERT_TRUE(ManualThrottleTimer::fire(timer));
    EXPECT_EQ(announced, std::vector<bool>{false});

    settings->setIsScreenOn(false);         // pauses
    settings->setIsScreenOn(true);          // runs
    settings->setIsInCallServiceVisible(true); // pauses: the last word
    // Three decisions inside one interval: none is delivered yet, and isPaused keeps the earlier
    // value.
    EXPECT_EQ(announced, std::vector<bool>{false});
    EXPECT_FALSE(settings->isPaused());

    // Only the last decision, true, arrives; the off-on pair before it is dropped.
    ASSERT_TRUE(ManualThrottleTimer::fire(timer));
    EXPECT_EQ(announced, (std::vector<bool>{false, true}));
    EXPECT_TRUE(settings->isPaused());
    // Nothing is pending now, so another fire announces nothing; its return is not checked.
    ManualThrottleTimer::fire(timer);
    EXPECT_EQ(announced.size(), 2u);
}

TEST_F(SettingsFixture, SettingAFlagToItsValueSendsTheSameDecisionAgain)
{
    settings->setIsHomeScreenVisible(true);
    drain(timer);
    ASSERT_FALSE(settings->isPaused());
    int pausedAnnouncements = 0;
    int lockAnnouncements = 0;
    QObject::connect(settings.get(), &VivraWallpaperSettings::isPausedChanged, [&](bool paused) {
        ++pausedAnnouncements;
        EXPECT_FALSE(paused);
    });
    QObject::connect(settings.get(), &VivraWallpaperSettings::isInLockScreenChanged, [&] { ++lockAnnouncements; });
    // Same value again: updateStatus still emits isInLockScreenChanged and sends a decision, and
    // setIsPaused emits even though the value does not change.
    settings->setIsHomeScreenVisible(true);
    EXPECT_EQ(lockAnnouncements, 1);
    ASSERT_TRUE(ManualThrottleTimer::fire(timer));
    EXPECT_EQ(pausedAnnouncements, 1);
    EXPECT_FALSE(settings->isPaused());
}

TEST_F(SettingsFixture, FlagsSetInOneTurnAfterAQuietIntervalGiveOneDecision)
{
    // As the hook layer does when the host starts: screen on, then the lock screen, then the home
    // screen, all in one turn of the loop. The first of them alone would pause.
    PreferenceKeys::displayMode.setValue(120.0);
    // Turning the screen off and draining leaves a settled pause to start from.
    settings->setIsScreenOn(false);
    drain(timer);
    ASSERT_TRUE(settings->isPaused());
    std::vector<bool> announced;
    QObject::connect(settings.get(), &VivraWallpaperSettings::isPausedChanged, [&](bool paused) { announced.push_back(paused); });

    settings->setIsScreenOn(true);
    settings->setIsLockScreenVisible(true);
    settings->setIsHomeScreenVisible(true);
    EXPECT_TRUE(announced.empty());
    // Three decisions are pending; isPaused shows the earlier pause until the throttle delivers.
    EXPECT_TRUE(settings->isPaused());

    drain(timer);
    // Only the final decision, made with all three flags set, is delivered; the pause the first
    // setter alone would give never appears.
    EXPECT_EQ(announced, std::vector<bool>{false});
    EXPECT_FALSE(settings->isPaused());
}

TEST_F(SettingsFixture, EachPreferencesPostRaisesTheReloadCountByOne)
{
    std::vector<std::int64_t> announced;
    QObject::connect(settings.get(), &VivraWallpaperSettings::shouldReloadDefaultsChanged,
                     [&](std::int64_t count) { announced.push_back(count); });
    // Each post is counted once, in order, giving the announced counts 1, 2, 3.
    for (int i = 0; i < 3; ++i)
        platform::notify_post(ARVUserDefaults::kReloadPrefsNotification);
    ASSERT_TRUE(waitUntil([&] { return settings->shouldReloadDefaults() == 3; }));
    NotifyProbe other("xy.halcyra.aurivane.reload-presets");
    platform::notify_post("xy.halcyra.aurivane.reload-presets"); // another name counts for nothing
    // The probe confirms its post arrived once, so an unchanged count of 3 shows the settings
    // object ignored that name.
    ASSERT_TRUE(other.flush());
    EXPECT_EQ(other.count(), 1);
    EXPECT_EQ(settings->shouldReloadDefaults(), 3);
    EXPECT_EQ(announced, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(SettingsFixture, PreferencesPostRerunsTheDecisionWithTheNewDisplayMode)
{
    PreferenceKeys::displayMode.setValue(120.0);
    // Storing through the typed key posts the reload notification itself, so the count reaches 1
    // without an explicit post.
    ASSERT_TRUE(waitUntil([&] { return settings->shouldReloadDefaults() == 1; }));
    settings->setIsLockScreenVisible(true);
    drain(timer);
    ASSERT_FALSE(settings->isPaused());

    // Home screen only, written by "another process": the store's own post carries it.
    PreferenceKeys::displayMode.setValue(60.0);
    ASSERT_TRUE(waitUntil([&] { return settings->shouldReloadDefaults() == 2; }));
    drain(timer);
    // The post ran updateStatus with mode 60; the lock screen is visible but the new mode does not
    // show it, so the delivered decision pauses.
    EXPECT_TRUE(settings->isPaused());
}

TEST_F(SettingsFixture, CallsAndLowPowerFollowTheirStandInsFromAnyThread)
{
    // The change is made on a worker; the directly connected handler only queues a main-queue
    // read, which sets isInCall on the main thread.
    std::thread([] { platform::CallCenter::sharedInstance().setVideoCallCount(1); }).join();
    ASSERT_TRUE(waitUntil([&] { return settings->isInCall(); }));
    std::thread([] { platform::CallCenter::sharedInstance().setVideoCallCount(0); }).join();
    ASSERT_TRUE(waitUntil([&] { return !settings->isInCall(); }));

    std::thread([] { platform::PowerState::processInfo().setSimulatedLowPowerMode(true); }).join();
    ASSERT_TRUE(waitUntil([&] { return settings->isInLowPowerMode(); }));
    // Changed from the main thread this time; the handler still defers the read to the main queue.
    platform::PowerState::processInfo().setSimulatedLowPowerMode(false);
    ASSERT_TRUE(waitUntil([&] { return !settings->isInLowPowerMode(); }));
}

TEST(VivraWallpaperSettingsShared, StartsPausedAndFollowsTheSystemState)
{
    // Set before the first use, so the construction's call read sees one call.
    platform::CallCenter::sharedInstance().setAudioCallCount(1);
    VivraWallpaperSettings& shared = VivraWallpaperSettings::shared();
    EXPECT_EQ(&shared, &VivraWallpaperSettings::shared());
    EXPECT_TRUE(shared.isScreenOn());
    // No screen is visible yet, so the first decision is a pause; the call arrives after it.
    ASSERT_TRUE(waitUntil([&] { return shared.isPaused() && shared.isInCall(); }));
    // Reset so the call does not carry into later uses of the shared instance.
    platform::CallCenter::sharedInstance().setAudioCallCount(0);
}

// A first use on a worker while the main thread asks too. An initialisation that waited for the
// main thread would hang both: the main thread waits for the initialisation to end. Only the first
// use of a process shows it; ctest runs every case in a process of its own.
TEST(VivraWallpaperSettingsShared, FirstUseFromAWorkerWhileTheMainThreadAsksDoesNotHang)
{
    std::mutex doneLock;
    std::condition_variable doneChanged;
    bool done = false;
    // A hang would block the joins below for good, so after 30 seconds the watchdog ends the
    // process with _Exit, which runs no destructors or exit handlers.
    std::thread watchdog([&] {
        std::unique_lock guard(doneLock);
        if (!doneChanged.wait_for(guard, std::chrono::seconds(30), [&] { return done; })) {
            std::fprintf(stderr, "the first use of VivraWallpaperSettings::shared() hangs\n");
            std::_Exit(1);
        }
    });

    std::atomic<VivraWallpaperSettings*> fromWorker{nullptr};
    std::atomic<bool> workerAsks{false};
    std::thread worker([&] {
        // Raised before the call, so the main thread's own call below begins while the worker is
        // still inside it.
        workerAsks = true;
        fromWorker = &VivraWallpaperSettings::shared();
    });
    // The main thread asks as soon as the worker does, so within the worker's initialisation, and
    // without turning its event loop in between.
    while (!workerAsks)
        std::this_thread::yield();
    VivraWallpaperSettings& fromMain = VivraWallpaperSettings::shared();
    // Both calls have returned, so neither thread waited on the other.
    worker.join();
    {
        std::lock_guard guard(doneLock);
        done = true;
    }
    doneChanged.notify_all();
    watchdog.join();

    EXPECT_EQ(fromWorker.load(), &fromMain);
    // Although it may have been built on the worker, the instance lives on the main thread.
    EXPECT_EQ(fromMain.thread(), QCoreApplication::instance()->thread());
    // Its throttle runs on the main loop: the first decision (nothing visible: pause) arrives.
    fromMain.setIsScreenOn(true);
    EXPECT_TRUE(waitUntil([&] { return fromMain.isPaused(); }));
    platform::CallCenter::sharedInstance().setAudioCallCount(1);
    EXPECT_TRUE(waitUntil([&] { return fromMain.isInCall(); }));
    platform::CallCenter::sharedInstance().setAudioCallCount(0);
}

TEST(AurivaneRuntime, SettingsAndRootControllerAreReachableByName)
{
    Dl_info self{};
    // Finds the file of the loaded library that exports this function.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&VivraWallpaperSettings_sharedSettings), &self), 0);
    // RTLD_NOLOAD returns a handle only for a library already loaded, adding a reference instead
    // of loading it again.
    void* library = dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);

    auto sharedSettings = reinterpret_cast<void* (*)()>(dlsym(library, "VivraWallpaperSettings_sharedSettings"));
    ASSERT_NE(sharedSettings, nullptr);
    void* handle = sharedSettings();
    // The exported function returns the same object as shared().
    EXPECT_EQ(handle, &VivraWallpaperSettings::shared());

    for (const char* flag : {"IsLockScreenVisible", "IsLockScreenCameraVisible", "IsLockScreenEmergencyCallVisible",
                             "IsLockScreenInTransition", "IsPosterBoardVisible", "IsHomeScreenVisible", "IsScreenOn",
                             "IsInCall", "IsInCallServiceVisible", "IsInLowPowerMode"}) {
        const std::string name(flag);
        // Drops the leading capital: IsScreenOn gives VivraWallpaperSettings_isScreenOn, beside
        // VivraWallpaperSettings_setIsScreenOn.
        const std::string getter = "VivraWallpaperSettings_i" + name.substr(1);
        auto set = reinterpret_cast<void (*)(void*, bool)>(dlsym(library, ("VivraWallpaperSettings_set" + name).c_str()));
        auto get = reinterpret_cast<bool (*)(void*)>(dlsym(library, getter.c_str()));
        ASSERT_NE(set, nullptr) << name;
        ASSERT_NE(get, nullptr) << getter;
        const bool before = get(handle);
        set(handle, !before);
        EXPECT_EQ(get(handle), !before) << name;
        set(handle, before);
    }

    auto newRoot = reinterpret_cast<QWidget* (*)(QWidget*)>(dlsym(library, "AurivaneRootController_new"));
    ASSERT_NE(newRoot, nullptr);
    // Built with no parent, so the unique_ptr owns it.
    std::unique_ptr<QWidget> root(newRoot(nullptr));
    EXPECT_STREQ(root->metaObject()->className(), "AurivaneRootController");
    // Releases the reference taken by dlopen; the library stays loaded because the test is linked
    // against it.
    dlclose(library);
}

} // namespace
