#include "platform/testing/ManualThrottleTimer.h"

#include "platform/Throttle.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Throttle;
using platform::testing::ManualThrottleTimer;

namespace {

// A script of sends ("s<value>") and timer ends ("e"), and after each step what the receiver must
// have got and the interval the timer is armed with (-1: not armed).
struct ThrottleCase {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::vector<int>> deliveredAfterStep;
    std::vector<int> armedAfterStep;
};

void PrintTo(const ThrottleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThrottleScript : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(ThrottleScript, DeliversTheLatestOfEachTurnAndOfEachInterval)
{
    const ThrottleCase& c = GetParam();
    ManualThrottleTimer::State timer;
    std::vector<int> delivered;
    Throttle<int> throttle(std::chrono::milliseconds(100), [&](const int& v) { delivered.push_back(v); },
                           std::make_unique<ManualThrottleTimer>(timer));
    ASSERT_EQ(c.steps.size(), c.deliveredAfterStep.size());
    ASSERT_EQ(c.steps.size(), c.armedAfterStep.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const std::string& step = c.steps[i];
        if (step == "e")
            ASSERT_TRUE(ManualThrottleTimer::fire(timer)) << "step " << i;
        else
            throttle.send(std::stoi(step.substr(1)));
        EXPECT_EQ(delivered, c.deliveredAfterStep[i]) << "after step " << i << " (" << step << ")";
        EXPECT_EQ(timer.armed ? int(timer.interval.count()) : -1, c.armedAfterStep[i]) << "after step " << i << " (" << step << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThrottleScript,
    ::testing::Values(
        // A value after a quiet interval waits for the loop to turn, then opens an interval.
        ThrottleCase{"QuietThenOne", {"s1", "e", "e", "s2", "e"}, {{}, {1}, {1}, {1}, {1, 2}}, {0, 100, -1, 0, 100}},
        // Values of one turn after a quiet interval: only the last passes, once.
        ThrottleCase{"OneTurnKeepsOnlyTheLatest", {"s1", "s2", "s3", "e", "e"}, {{}, {}, {}, {3}, {3}}, {0, 0, 0, 100, -1}},
        ThrottleCase{"BurstWithinTheIntervalKeepsOnlyTheLatest",
                     {"s1", "e", "s2", "s3", "s4", "e", "e"},
                     {{}, {1}, {1}, {1}, {1}, {1, 4}, {1, 4}},
                     {0, 100, 100, 100, 100, 100, -1}},
        // A held value that passes opens the next interval, so a value right after it waits for it.
        ThrottleCase{"HeldValueOpensNextInterval",
                     {"s1", "e", "s2", "e", "s3", "e", "s5", "e", "e"},
                     {{}, {1}, {1}, {1, 2}, {1, 2}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3, 5}, {1, 2, 3, 5}},
                     {0, 100, 100, 100, 100, 100, 100, 100, -1}},
        // The same value again is still a value: it passes.
        ThrottleCase{"RepeatedValuePasses",
                     {"s7", "e", "s7", "e", "e", "s7", "e"},
                     {{}, {7}, {7}, {7, 7}, {7, 7}, {7, 7}, {7, 7, 7}},
                     {0, 100, 100, 100, -1, 0, 100}}),
    [](const ::testing::TestParamInfo<ThrottleCase>& info) { return std::string(info.param.name); });

TEST(Throttle, ValueSentFromReceiverIsHeldForTheInterval)
{
    ManualThrottleTimer::State timer;
    std::vector<int> delivered;
    Throttle<int>* self = nullptr;
    Throttle<int> throttle(std::chrono::milliseconds(100), [&](const int& v) {
        delivered.push_back(v);
        if (v == 1)
            self->send(2);
    }, std::make_unique<ManualThrottleTimer>(timer));
    self = &throttle;
    throttle.send(1);
    EXPECT_TRUE(delivered.empty());
    ASSERT_TRUE(ManualThrottleTimer::fire(timer));
    EXPECT_EQ(delivered, std::vector<int>{1});
    EXPECT_TRUE(throttle.isHolding());
    EXPECT_EQ(timer.interval, std::chrono::milliseconds(100));
    ManualThrottleTimer::fire(timer);
    EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
}

TEST(Throttle, EventLoopTimerDeliversFromTheMainLoopOnly)
{
    std::vector<bool> delivered;
    Throttle<bool> throttle(std::chrono::milliseconds(20), [&](const bool& v) { delivered.push_back(v); });
    throttle.send(true);
    throttle.send(false);
    throttle.send(true);
    throttle.send(false);
    EXPECT_TRUE(delivered.empty()); // never inside send
    ASSERT_TRUE(platform::testing::waitUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, std::vector<bool>{false});

    throttle.send(true);
    throttle.send(false);
    throttle.send(true);
    EXPECT_EQ(delivered.size(), 1u);
    ASSERT_TRUE(platform::testing::waitUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered, (std::vector<bool>{false, true}));
    // Nothing is held, so the interval now open ends quietly.
    EXPECT_FALSE(throttle.isHolding());
}

} // namespace
