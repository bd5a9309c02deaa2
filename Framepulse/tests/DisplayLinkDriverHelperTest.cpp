// The two real clock sources and the process's choice between them. The choice is made once per
// process; the test main has every case start without it.
#include "RecordingDelegate.h"

#include "Framepulse/CADisplayLinkDriverHelper.h"
#include "Framepulse/DisplayLink.h"
#include "Framepulse/FakeDisplayLinkDriverHelper.h"

#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>

using platform::Application;
using platform::Device;
using platform::testing::waitUntil;

namespace platform {
// Names the profile in test output instead of dumping its bytes.
void PrintTo(const Device& device, std::ostream* out)
{
    *out << '"' << device.bundleIdentifier << "\" idiom " << int(device.idiom);
}
} // namespace platform

namespace {

// Sets only the bundle identifier and the idiom; every other field keeps Device's defaults.
Device deviceWith(std::string bundleIdentifier, Device::Idiom idiom)
{
    Device device;
    device.bundleIdentifier = std::move(bundleIdentifier);
    device.idiom = idiom;
    return device;
}

} // namespace

TEST(DisplayLinkSourceChoice, TimerOnlyForTheCarPlayProcessesAndIdiom)
{
    struct Case {
        const char* bundleIdentifier;
        Device::Idiom idiom;
        bool timer;
    };
    // The carPlay idiom alone picks the timer, and so do the two exact bundle identifiers on any
    // idiom. Near misses (other case, a trailing space, a shorter prefix, a longer suffix) keep
    // the display link, as do the other idioms.
    const Case cases[] = {
        {"com.apple.CarPlayApp", Device::Idiom::phone, true},
        {"com.apple.CarPlayWallpaper", Device::Idiom::pad, true},
        {"", Device::Idiom::carPlay, true},
        {"xy.halcyra.vivra", Device::Idiom::carPlay, true},
        {"", Device::Idiom::phone, false},
        {"com.apple.springboard", Device::Idiom::pad, false},
        {"com.apple.carplayapp", Device::Idiom::phone, false}, // case matters
        {"com.apple.CarPlayApp ", Device::Idiom::phone, false},
        {"com.apple.CarPlay", Device::Idiom::phone, false},
        {"com.apple.CarPlayWallpaper.extension", Device::Idiom::phone, false},
        {"", Device::Idiom::tv, false},
        {"", Device::Idiom::unspecified, false},
    };
    for (const Case& c : cases) {
        // The trace names the failing row, since all rows share one test body.
        SCOPED_TRACE(std::string(c.bundleIdentifier) + " idiom " + std::to_string(int(c.idiom)));
        EXPECT_EQ(DisplayLinkDriverHelperBase::prefersTimerSource(deviceWith(c.bundleIdentifier, c.idiom)), c.timer);
    }
}

// Must be the first case to touch the choice in its process: the link fixes it from the default
// device, and setting a car device afterwards does not change it.
TEST(DisplayLinkSourceChoice, DisplayLinkByDefaultAndKeptForTheProcess)
{
    DisplayLink link;
    EXPECT_EQ(&DisplayLinkDriverHelperBase::processRegistry(), &CADisplayLinkDriverHelper::shared());
    Device::setCurrent(deviceWith("com.apple.CarPlayWallpaper", Device::Idiom::carPlay));
    EXPECT_EQ(&DisplayLinkDriverHelperBase::processRegistry(), &CADisplayLinkDriverHelper::shared());
    // The timer source never started, because no driver ever registered with it.
    EXPECT_FALSE(FakeDisplayLinkDriverHelper::shared().isRunning());
}

// Runs once for each car-process profile; each needs a process without a choice yet, which the
// test main provides.
class CarPlaySource : public ::testing::TestWithParam<Device> {};

TEST_P(CarPlaySource, TimerTicksAndIgnoresTheBackground)
{
    // Set before the link exists, because creating the link is what fixes the process choice.
    Device::setCurrent(GetParam());
    FakeDisplayLinkDriverHelper& timer = FakeDisplayLinkDriverHelper::shared();
    auto delegate = std::make_shared<RecordingDelegate>();
    auto link = std::make_unique<DisplayLink>();
    link->delegatingObject(delegate);

    EXPECT_EQ(&DisplayLinkDriverHelperBase::processRegistry(), &timer);
    // Clearing the device shows that the cached choice is not recomputed.
    Device::setCurrent(Device{});
    EXPECT_EQ(&DisplayLinkDriverHelperBase::processRegistry(), &timer) << "chosen once per process";
    EXPECT_TRUE(timer.isRunning());
    // The display link of an earlier case in this process stops at its next tick.
    EXPECT_TRUE(waitUntil([] { return !CADisplayLinkDriverHelper::shared().isRunning(); }));
    // Three ticks show that the timer drives the delegate repeatedly, not just once.
    ASSERT_TRUE(waitUntil([&] { return delegate->count() >= 3; }));

    // Unlike the display-link source, the timer has no application observer, so it keeps running
    // and ticking in the background.
    Application::instance().setState(Application::State::background);
    EXPECT_TRUE(timer.isRunning());
    const int before = delegate->count();
    EXPECT_TRUE(waitUntil([&] { return delegate->count() >= before + 3; }));
    Application::instance().setState(Application::State::active);

    // Destroying the only link drops its driver; the next timer tick finds no entries and stops
    // the source.
    link.reset();
    EXPECT_TRUE(waitUntil([&] { return !timer.isRunning(); }));
}

INSTANTIATE_TEST_SUITE_P(Processes, CarPlaySource,
                         ::testing::Values(deviceWith("com.apple.CarPlayApp", Device::Idiom::phone),
                                           deviceWith("com.apple.CarPlayWallpaper", Device::Idiom::phone),
                                           deviceWith("xy.halcyra.vivra", Device::Idiom::carPlay)),
                         [](const ::testing::TestParamInfo<Device>& info) {
                             // The idiom profile is named after the idiom, and the others by the
                             // part of the identifier after the prefix that substr removes.
                             return info.param.idiom == Device::Idiom::carPlay
                                 ? std::string("CarPlayIdiom")
                                 : info.param.bundleIdentifier.substr(std::string("com.apple.").size());
                         });

TEST(CADisplayLinkSource, StopsInTheBackgroundAndResumesInTheForeground)
{
    CADisplayLinkDriverHelper& source = CADisplayLinkDriverHelper::shared();
    auto delegate = std::make_shared<RecordingDelegate>();
    DisplayLink link;
    link.delegatingObject(delegate);
    ASSERT_TRUE(waitUntil([&] { return delegate->count() >= 3; }));

    // setState on the main thread delivers didEnterBackground straight to the observer, which
    // stops the source before returning.
    Application::instance().setState(Application::State::background);
    EXPECT_FALSE(source.isRunning()); // its timer, on this thread, stopped in that call
    link.driver()->dispatchQueue().sync([] {}); // ticks sent before the stop have landed
    const int stoppedAt = delegate->count();
    // Whatever the loop had queued before, a timeout of the stopped timer among it, has run.
    ASSERT_TRUE(platform::testing::drainMainQueue());
    // Flushes any tick that a drained timeout queued on the driver's queue, so the count compared
    // below is final.
    link.driver()->dispatchQueue().sync([] {});
    EXPECT_EQ(delegate->count(), stoppedAt) << "no ticks in the background";

    // Foreground starts the source again, and ticks resume for the same link without subscribing
    // again.
    Application::instance().setState(Application::State::active);
    EXPECT_TRUE(source.isRunning());
    EXPECT_TRUE(waitUntil([&] { return delegate->count() >= stoppedAt + 3; }));
}

// With the registry empty, a foreground move still starts the source; the first tick's
// dispatchUpdate finds no driver and stops it again.
TEST(CADisplayLinkSource, ForegroundWithoutSubscribersRunsForOneTickOnly)
{
    CADisplayLinkDriverHelper& source = CADisplayLinkDriverHelper::shared();
    {
        // Creating a link fixes the process choice on the display link; destroying it at once
        // leaves the registry empty.
        DisplayLink link; // makes this process's registry the display link
    }
    ASSERT_TRUE(waitUntil([&] { return !source.isRunning(); }));

    // Background, then active, so willEnterForeground fires and calls startDisplayLink on an empty
    // registry.
    Application::instance().setState(Application::State::background);
    Application::instance().setState(Application::State::active);
    EXPECT_TRUE(source.isRunning());
    EXPECT_TRUE(waitUntil([&] { return !source.isRunning(); }));
}

// A link created and destroyed on another thread still starts and stops the main-thread timer,
// through follow()'s mainAsync path.
TEST(CADisplayLinkSource, LinksOnAnotherThreadDriveTheMainThreadSource)
{
    CADisplayLinkDriverHelper& source = CADisplayLinkDriverHelper::shared();
    auto delegate = std::make_shared<RecordingDelegate>();
    std::unique_ptr<DisplayLink> link;
    std::thread([&] {
        link = std::make_unique<DisplayLink>();
        link->delegatingObject(delegate);
    }).join();
    // The request flag is set at once on the creating thread, even before the main thread has
    // armed the timer.
    EXPECT_TRUE(source.isRunning());
    ASSERT_TRUE(waitUntil([&] { return delegate->count() >= 3; }));
    // Sinks run on the driver's serial queue, so the delegate is not called on the main thread.
    EXPECT_FALSE(delegate->ranOnMain());

    // Destroying the link off the main thread removes the last driver; the source stops at its
    // next tick.
    std::thread([&] { link.reset(); }).join();
    EXPECT_TRUE(waitUntil([&] { return !source.isRunning(); }));

    // Gone for good: a new link starts it again.
    auto again = std::make_shared<RecordingDelegate>();
    DisplayLink next;
    next.delegatingObject(again);
    // One tick is enough to show that the new registration restarted the stopped source.
    EXPECT_TRUE(waitUntil([&] { return again->count() >= 1; }));
}

// The base's source operations print a fixed message and abort, so a subclass that does not
// override them fails loudly.
TEST(DisplayLinkDriverHelperBase, TheBaseSourceOperationsStopTheProcess)
{
    // The threadsafe style runs each death check in a fresh run of the test binary instead of
    // forking a process that already has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Base : DisplayLinkDriverHelperBase {};
    EXPECT_DEATH(Base().startDisplayLink(),
                 "Fatal error: Subclasses need to implement the `startDisplayLink\\(\\)` method\\.");
    EXPECT_DEATH(Base().stopDisplayLink(),
                 "Fatal error: Subclasses need to implement the `stopDisplayLink\\(\\)` method\\.");
}
