#include "platform/testing/ManualThrottleTimer.h"

#include "platform/Throttle.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Throttle;
using platform::testing::ManualThrottleTimer;

namespace {

// A script of sends ("s<value>") and interval ends ("e"), and what the receiver must have got
// after each step.
struct ThrottleCase {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::vector<int>> deliveredAfterStep;
};

void PrintTo(const ThrottleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThrottleScript : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(ThrottleScript, DeliversFirstAtOnceAndLatestAtIntervalEnd)
{
    const ThrottleCase& c = GetParam();
    ManualThrottleTimer::State timer;
    std::vector<int> delivered;
    Throttle<int> throttle(std::chrono::milliseconds(100), [&](const int& v) { delivered.push_back(v); },
                           std::make_unique<ManualThrottleTimer>(timer));
    ASSERT_EQ(c.steps.size(), c.deliveredAfterStep.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const std::string& step = c.steps[i];
        if (step == "e")
            ManualThrottleTimer::fire(timer);
        else
            throttle.send(std::stoi(step.substr(1)));
        EXPECT_EQ(delivered, c.deliveredAfterStep[i]) << "after step " << i << " (" << step << ")";
    }
    EXPECT_EQ(timer.interval, std::chrono::milliseconds(100));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThrottleScript,
    ::testing::Values(
        ThrottleCase{"QuietThenOne", {"s1", "e", "s2"}, {{1}, {1}, {1, 2}}},
        ThrottleCase{"BurstKeepsOnlyTheLatest", {"s1", "s2", "s3", "s4", "e", "e"}, {{1}, {1}, {1}, {1}, {1, 4}, {1, 4}}},
        // A held value that passes opens the next interval, so a value right after it waits.
        ThrottleCase{"HeldValueOpensNextInterval", {"s1", "s2", "e", "s3", "e", "s5"}, {{1}, {1}, {1, 2}, {1, 2}, {1, 2, 3}, {1, 2, 3}}},
        // The same value again is still a value: it passes.
        ThrottleCase{"RepeatedValuePasses", {"s7", "s7", "e", "e", "s7"}, {{7}, {7}, {7, 7}, {7, 7}, {7, 7, 7}}}),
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
    EXPECT_EQ(delivered, std::vector<int>{1});
    EXPECT_TRUE(throttle.isHolding());
    ManualThrottleTimer::fire(timer);
    EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
}

TEST(Throttle, EventLoopTimerEndsTheIntervalOnTheMainLoop)
{
    std::vector<bool> delivered;
    Throttle<bool> throttle(std::chrono::milliseconds(20), [&](const bool& v) { delivered.push_back(v); });
    throttle.send(true);
    throttle.send(false);
    throttle.send(true);
    throttle.send(false);
    EXPECT_EQ(delivered, std::vector<bool>{true});
    ASSERT_TRUE(platform::testing::waitUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered, (std::vector<bool>{true, false}));
    platform::testing::spinEventLoop(std::chrono::milliseconds(60));
    EXPECT_EQ(delivered.size(), 2u); // nothing was held, so the next interval ended quietly
}

} // namespace
