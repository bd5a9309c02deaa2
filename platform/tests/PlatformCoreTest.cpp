/*
 * Tests small platform pieces: media time following an installed MockClock, repeatable seeded
 * random draws, the device's version parsing and its recognition of processes by bundle
 * identifier, application state notifications, and colours that keep out-of-range components until
 * painted. The Device and Application cases change process-wide current values; the Application
 * case sets the state back to active at its end.
 */
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/MediaTime.h"
#include "platform/PlatformColor.h"
#include "platform/Random.h"
#include "platform/testing/MockClock.h"

#include <gtest/gtest.h>

#include <vector>

using platform::Application;

TEST(MediaTime, FollowsTheMockClockAndReturnsToTheSteadyClock)
{
    {
        // MockClock installs itself as the time source when built and removes itself when
        // destroyed, so mediaTime reads exactly 5.0 only inside this block.
        platform::testing::MockClock clock(5.0);
        EXPECT_EQ(platform::mediaTime(), 5.0);
        clock.advance(0.25);
        EXPECT_EQ(platform::mediaTime(), 5.25);
    }
    // With the clock gone, reads come from the steady clock again: they must not go backwards, and
    // reading 5.25 would mean the mock was still installed.
    const double a = platform::mediaTime();
    const double b = platform::mediaTime();
    EXPECT_LE(a, b);
    EXPECT_NE(a, 5.25);
}

TEST(RandomSource, SeededDrawsRepeatAndStayInRange)
{
    auto draw = [] {
        std::vector<std::uint64_t> values;
        for (int i = 0; i < 100; ++i)
            values.push_back(platform::RandomSource::uniformInclusive(10));
        return values;
    };
    // Reseeding with the same value must repeat the same hundred draws; seeing 10 among them shows
    // the upper bound is inclusive.
    platform::RandomSource::seed(42);
    const auto first = draw();
    platform::RandomSource::seed(42);
    EXPECT_EQ(draw(), first);
    bool sawTop = false;
    for (auto v : first) {
        EXPECT_LE(v, 10u);
        sawTop |= v == 10;
    }
    EXPECT_TRUE(sawTop); // the upper bound is inclusive

    for (int i = 0; i < 1000; ++i) {
        const double r = platform::RandomSource::uniformReal(0.75, 1.0);
        EXPECT_GE(r, 0.75);
        EXPECT_LE(r, 1.0);
    }
}

TEST(Device, ProfileIsSettableAndReadsTheMajorVersion)
{
    struct Case {
        const char* version;
        int major;
    };
    // The major version is the number before the first point ("15.4.1" gives 15, "16" gives 16);
    // an empty or non-numeric text gives 0.
    for (const Case c : {Case{"18.0", 18}, Case{"15.4.1", 15}, Case{"16", 16}, Case{"", 0}, Case{"beta", 0}}) {
        platform::Device d;
        d.systemVersion = c.version;
        EXPECT_EQ(d.majorSystemVersion(), c.major) << c.version;
    }
    platform::Device d;
    d.idiom = platform::Device::Idiom::carPlay;
    d.bundleIdentifier = "com.apple.CarPlayWallpaper";
    platform::Device::setCurrent(d);
    EXPECT_EQ(platform::Device::current().idiom, platform::Device::Idiom::carPlay);
    EXPECT_EQ(static_cast<int>(platform::Device::current().idiom), 3);
    // setBundleIdentifier changes only that field of the current device; the idiom set above
    // stays.
    platform::Device::setBundleIdentifier("com.apple.springboard");
    EXPECT_EQ(platform::Device::current().bundleIdentifier, "com.apple.springboard");
    EXPECT_EQ(platform::Device::current().idiom, platform::Device::Idiom::carPlay);
}

TEST(Device, ProcessesAreKnownByTheirExactBundleIdentifier)
{
    struct Case {
        const char* bundleIdentifier;
        bool homeScreen;
        bool carPlay;
    };
    // Matching is exact: a different case, a trailing space or a shorter prefix is not recognised,
    // and the empty identifier matches neither.
    for (const Case c : {Case{"com.apple.springboard", true, false}, Case{"com.apple.CarPlayApp", false, true},
                         Case{"com.apple.CarPlayWallpaper", false, true}, Case{"com.apple.SpringBoard", false, false},
                         Case{"com.apple.carplayapp", false, false}, Case{"com.apple.CarPlayApp ", false, false},
                         Case{"com.apple.CarPlay", false, false}, Case{"xy.halcyra.vivra", false, false},
                         Case{"", false, false}}) {
        platform::Device d;
        d.bundleIdentifier = c.bundleIdentifier;
        EXPECT_EQ(d.isHomeScreenProcess(), c.homeScreen) << c.bundleIdentifier;
        EXPECT_EQ(d.isCarPlayProcess(), c.carPlay) << c.bundleIdentifier;
    }
}

TEST(Application, StateMovesSendTheNotificationsOfTheMove)
{
    Application& app = Application::instance();
    std::vector<std::string> seen;
    QObject receiver;
    QObject::connect(&app, &Application::didEnterBackground, &receiver, [&] { seen.push_back("background"); });
    QObject::connect(&app, &Application::willEnterForeground, &receiver, [&] { seen.push_back("foreground"); });
    QObject::connect(&app, &Application::willResignActive, &receiver, [&] { seen.push_back("resign"); });
    QObject::connect(&app, &Application::didBecomeActive, &receiver, [&] { seen.push_back("active"); });

    // Starting from active makes the first recorded move active to background, which sends resign
    // then background; background to active sends foreground then active.
    app.setState(Application::State::active);
    seen.clear();
    app.setState(Application::State::background);
    app.setState(Application::State::background); // no move, no notification
    app.setState(Application::State::active);
    app.setState(Application::State::inactive);
    EXPECT_EQ(seen, (std::vector<std::string>{"resign", "background", "foreground", "active", "resign"}));
    app.setState(Application::State::active);
}

TEST(PlatformColor, KeepsExtendedValuesAndClampsOnlyForPainting)
{
    // Components outside 0..1 are kept as given; toQColor clamps only its output: 1.176 gives 255,
    // -0.2 gives 0, and 0.5 gives 128.
    const auto c = platform::PlatformColor::fromRgb(1.176, -0.2, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(c.red, 1.176);
    EXPECT_DOUBLE_EQ(c.green, -0.2);
    const QColor q = c.toQColor();
    EXPECT_EQ(q.red(), 255);
    EXPECT_EQ(q.green(), 0);
    EXPECT_EQ(q.blue(), 128);
    EXPECT_EQ(q.alpha(), 128);
    EXPECT_EQ(c.withAlpha(1.0).alpha, 1.0);
}
