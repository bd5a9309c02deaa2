/*
 * Tests AboutToDo's two flags against a timer driven by a mock clock. Every write of either flag,
 * true or false, restarts a thirty-second timer. When the timer fires, it writes false and starts
 * again. The fixture hands AboutToDo a ClockTimer over a State it can inspect, and at() moves the
 * clock, firing each deadline passed on the way.
 */
#include "ClockTimer.h"

#include "VivraApp/AboutToDo.h"

#include <gtest/gtest.h>

namespace {

class AboutToDoTimer : public ::testing::Test {
protected:
    // The clock starts at zero, so deadlines read as seconds from the start. A write at 10 gives a
    // deadline of 40.
    platform::testing::MockClock clock{0.0};
    ClockTimer::State timer;
    AboutToDo flags{std::make_unique<ClockTimer>(timer)};

    // Fires every deadline up to seconds, each at its own time, so a timer restarted by its own
    // firing fires again within the same call.
    void at(double seconds) { ClockTimer::advanceTo(clock, timer, seconds); }
};

} // namespace

TEST_F(AboutToDoTimer, CreatingStartsNoTimer)
{
    EXPECT_FALSE(timer.deadline.has_value());
    EXPECT_FALSE(flags.isAboutToDo());
    EXPECT_FALSE(flags.isReadyToDo());
}

TEST_F(AboutToDoTimer, BothFlagsClearThirtySecondsAfterTheLastWrite)
{
    flags.setIsAboutToDo(true);
    flags.setIsReadyToDo(true);
    at(29.9);
    EXPECT_TRUE(flags.isAboutToDo());
    EXPECT_TRUE(flags.isReadyToDo());
    at(30.0);
    EXPECT_FALSE(flags.isAboutToDo());
    EXPECT_FALSE(flags.isReadyToDo());
}

TEST_F(AboutToDoTimer, AWriteRestartsTheThirtySeconds)
{
    flags.setIsReadyToDo(true);
    at(20.0);
    flags.setIsReadyToDo(true);
    at(49.9);
    EXPECT_TRUE(flags.isReadyToDo());
    at(50.0);
    EXPECT_FALSE(flags.isReadyToDo());
}

// Trace: a write at 0 sets the deadline to 30, and the write at 10 moves it to 40. From there it
// fires at 40, 70 and 100, and each firing sets the deadline 30 s later, ending at 130.
TEST_F(AboutToDoTimer, WritingFalseAlsoRestartsAndEveryFiringOnlyWritesFalseAgain)
{
    flags.setIsAboutToDo(true);
    at(10.0);
    flags.setIsReadyToDo(false);
    ASSERT_TRUE(timer.deadline.has_value());
    EXPECT_DOUBLE_EQ(*timer.deadline, 40.0);

    int aboutWrites = 0;
    QObject::connect(&flags, &AboutToDo::isAboutToDoChanged, [&](bool value) {
        EXPECT_FALSE(value);
        ++aboutWrites;
    });
    at(100.0);
    EXPECT_FALSE(flags.isAboutToDo());
    EXPECT_EQ(aboutWrites, 3); // at 40, 70 and 100
    EXPECT_DOUBLE_EQ(*timer.deadline, 130.0);
}

// The shared instance uses the event-loop timer. The test only checks that a write starts it.
TEST(AboutToDo, TheSharedInstanceClearsOnTheEventLoopTimer)
{
    AboutToDo& shared = AboutToDo::shared();
    EXPECT_EQ(&shared, &AboutToDo::shared());
    EXPECT_FALSE(shared.isCancelTimerRunning());
    shared.setIsAboutToDo(true);
    EXPECT_TRUE(shared.isCancelTimerRunning());
}
