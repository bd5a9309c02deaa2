/*
 * Drives a SimulatedDevice and checks, in order, the HostState events it reports through the
 * shared HostPluginRegistry. The tests cover the lock and unlock slide, reversing it midway,
 * lock-screen overlays, screen off, and the call and low-power toggles that reach platform
 * singletons. One recorder is registered for the whole process and each test clears it first, so
 * every expected list holds only the events since the last clear.
 */
#include "../SimulatedDevice.h"

#include "platform/Application.h"
#include "platform/CallCenter.h"
#include "platform/HostPluginRegistry.h"
#include "platform/PowerState.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using platform::HostPluginRegistry;
using platform::HostState;
using platform::testing::waitUntil;
using Toggle = SimulatedDevice::Toggle;
using Event = std::pair<HostState, bool>;

namespace {

// Every event the host reports, in order.
std::vector<Event>& recorded()
{
    // Registry callbacks cannot be removed, so the recorder is registered once and its list is
    // never freed, keeping the captured pointer valid for every later test.
    static std::vector<Event>* events = [] {
        auto* list = new std::vector<Event>;
        HostPluginRegistry::instance().onStateChanged([list](HostState state, bool active) { list->emplace_back(state, active); });
        return list;
    }();
    return *events;
}

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override { recorded().clear(); }
};

TEST_F(DeviceFixture, UnlockAndLockSlideWithBothScreensShowingDuringTheTransition)
{
    // With true the device starts locked, as the lockScreen event from start() shows; the tests
    // built with false have to lock it themselves.
    SimulatedDevice device(true);
    device.start();
    EXPECT_EQ(recorded(), (std::vector<Event>{{HostState::screenOn, true}, {HostState::lockScreen, true}, {HostState::homeScreen, false}}));

    recorded().clear();
    device.setLocked(false);
    EXPECT_TRUE(device.isInTransition());
    // The slide starts inside setLocked: the transition and the home screen begin at once, so both
    // screens show. The lock screen's end and the transition's end come later from the event loop,
    // hence the waitUntil.
    EXPECT_EQ(recorded(), (std::vector<Event>{{HostState::lockScreenTransition, true}, {HostState::homeScreen, true}}));
    ASSERT_TRUE(waitUntil([&] { return !device.isInTransition(); }));
    EXPECT_EQ(recorded(), (std::vector<Event>{{HostState::lockScreenTransition, true}, {HostState::homeScreen, true},
                                              {HostState::lockScreen, false}, {HostState::lockScreenTransition, false}}));
    // lockCover is 0 when fully unlocked and 1 when fully locked.
    EXPECT_EQ(device.lockCover(), 0.0);

    recorded().clear();
    device.setLocked(true);
    ASSERT_TRUE(waitUntil([&] { return !device.isInTransition(); }));
    EXPECT_EQ(recorded(), (std::vector<Event>{{HostState::lockScreenTransition, true}, {HostState::lockScreen, true},
                                              {HostState::homeScreen, false}, {HostState::lockScreenTransition, false}}));
    EXPECT_EQ(device.lockCover(), 1.0);
}

TEST_F(DeviceFixture, TurningRoundMidTransitionKeepsOneTransition)
{
    SimulatedDevice device(true);
    device.start();
    recorded().clear();
    device.setLocked(false);
    device.setLocked(true);
    ASSERT_TRUE(waitUntil([&] { return !device.isInTransition(); }));
    EXPECT_TRUE(device.isLocked());
    // Reversed mid-slide, the home screen begins and ends again and the lock screen never ends,
    // inside a single begin and end of the transition.
    EXPECT_EQ(recorded(), (std::vector<Event>{{HostState::lockScreenTransition, true}, {HostState::homeScreen, true},
                                              {HostState::homeScreen, false}, {HostState::lockScreenTransition, false}}));
}

TEST_F(DeviceFixture, LockScreenOverlaysShowOneAtATimeAndOnlyWhileLocked)
{
    SimulatedDevice device(false);
    device.start();
    for (Toggle overlay : {Toggle::camera, Toggle::emergencyCall, Toggle::posterBoard})
        EXPECT_FALSE(device.set(overlay, true)) << SimulatedDevice::nameOf(overlay).toStdString();
    EXPECT_TRUE(device.set(Toggle::callScreen, true)); // the call screen shows anywhere

    device.setLocked(true);
    EXPECT_FALSE(device.set(Toggle::camera, true)); // not during the slide
    ASSERT_TRUE(waitUntil([&] { return !device.isInTransition(); }));
    recorded().clear();
    EXPECT_TRUE(device.set(Toggle::camera, true));
    EXPECT_TRUE(device.set(Toggle::emergencyCall, true));
    // Overlays replace each other: switching to the emergency call ends the camera first, as the
    // recorded order shows.
    EXPECT_FALSE(device.isOn(Toggle::camera));
    EXPECT_EQ(recorded(), (std::vector<Event>{{HostState::lockScreenCamera, true}, {HostState::lockScreenCamera, false},
                                              {HostState::lockScreenEmergencyCall, true}}));
    device.setLocked(false);
    // Unlocking takes down the overlay that was showing.
    EXPECT_FALSE(device.isOn(Toggle::emergencyCall));
}

TEST_F(DeviceFixture, ScreenOffLocksAtOnceAndStopsTheDisplay)
{
    SimulatedDevice device(false);
    device.start();
    recorded().clear();
    ASSERT_TRUE(device.set(Toggle::screenOn, false));
    EXPECT_TRUE(device.isLocked());
    // Turning the screen off locks without a slide and reports lockScreen and homeScreen before
    // screenOn ends. It also sends the Application to the background until the screen comes back.
    EXPECT_FALSE(device.isInTransition());
    EXPECT_EQ(recorded(), (std::vector<Event>{{HostState::lockScreen, true}, {HostState::homeScreen, false}, {HostState::screenOn, false}}));
    EXPECT_EQ(platform::Application::instance().state(), platform::Application::State::background);
    device.set(Toggle::screenOn, true);
    EXPECT_EQ(platform::Application::instance().state(), platform::Application::State::active);
}

TEST_F(DeviceFixture, CallsAndLowPowerFeedTheirStandIns)
{
    SimulatedDevice device(true);
    // No start() is needed for these toggles; they act on CallCenter and PowerState, and clearing
    // them brings back 0 and false.
    device.set(Toggle::activeCall, true);
    EXPECT_EQ(platform::CallCenter::sharedInstance().currentAudioAndVideoCallCount(), 1);
    device.set(Toggle::lowPowerMode, true);
    EXPECT_TRUE(platform::PowerState::processInfo().isLowPowerModeEnabled());
    device.set(Toggle::activeCall, false);
    device.set(Toggle::lowPowerMode, false);
    EXPECT_EQ(platform::CallCenter::sharedInstance().currentAudioAndVideoCallCount(), 0);
    EXPECT_FALSE(platform::PowerState::processInfo().isLowPowerModeEnabled());

    Toggle toggle;
    EXPECT_TRUE(SimulatedDevice::toggleFromName(QStringLiteral("emergencyCall"), &toggle));
    EXPECT_EQ(toggle, Toggle::emergencyCall);
    EXPECT_FALSE(SimulatedDevice::toggleFromName(QStringLiteral("flashlight"), &toggle));
}

} // namespace
