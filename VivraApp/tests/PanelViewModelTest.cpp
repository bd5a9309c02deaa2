/*
 * Tests PanelViewModel routing: requests sent on panelTypeSubject pass a throttle whose timer the
 * test fires by hand. After delivery, panelType and four page flags follow. From the root a
 * request opens its page, and from any other page every request returns to the root. Flags change
 * in a fixed order, and a burst inside one throttle interval moves once and then keeps only the
 * latest request.
 */
#include "VivraApp/PanelViewModel.h"

#include "platform/testing/ManualThrottleTimer.h"

#include <gtest/gtest.h>

#include <vector>

using platform::testing::ManualThrottleTimer;

namespace {

// Snapshot of the four page flags; the defaulted equality lets EXPECT_EQ compare whole snapshots.
struct Flags {
    bool root, home, lock, more;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// Found by gtest through argument-dependent lookup, so failed comparisons print the flags by name.
void PrintTo(const Flags& f, std::ostream* os)
{
    *os << "{root " << f.root << ", home " << f.home << ", lock " << f.lock << ", more " << f.more << "}";
}

Flags flagsOf(const PanelViewModel& panel)
{
    return {panel.isInRootPanel(), panel.isInHomePresetPanel(), panel.isInLockPresetPanel(), panel.isInMorePanel()};
}

class PanelRouting : public ::testing::Test {
protected:
    ManualThrottleTimer::State timer;
    PanelViewModel panel{std::make_unique<ManualThrottleTimer>(timer)};

    // One request after a quiet interval, delivered, and its interval ended.
    void request(const PanelType& type)
    {
        // The first fire delivers a request sent after a quiet spell. The second ends that
        // interval, so the next request is again delivered at once. Both must find something to
        // fire.
        panel.panelTypeSubject().send(type);
        ASSERT_TRUE(ManualThrottleTimer::fire(timer));
        ASSERT_TRUE(ManualThrottleTimer::fire(timer));
    }
};

} // namespace

TEST_F(PanelRouting, StartsOnTheRootPage)
{
    EXPECT_EQ(panel.panelType(), PanelType::root());
    EXPECT_EQ(flagsOf(panel), (Flags{true, false, false, false}));
    EXPECT_FALSE(panel.isRespringSuggested());
}

TEST_F(PanelRouting, FromTheRootARequestOpensItsPageAndAnyRequestReturns)
{
    const struct {
        PanelType type;
        Flags flags;
    } cases[] = {
        {PanelType::preset(PanelTarget::homeScreen), {false, true, false, false}},
        {PanelType::preset(PanelTarget::lockScreen), {false, false, true, false}},
        {PanelType::more(), {false, false, false, true}},
    };
    for (const auto& c : cases) {
        request(c.type);
        EXPECT_EQ(panel.panelType(), c.type);
        EXPECT_EQ(flagsOf(panel), c.flags);
        // A lock-screen request from any page other than the root returns to the root, even from
        // the lock-screen page.
        request(PanelType::preset(PanelTarget::lockScreen));
        EXPECT_EQ(panel.panelType(), PanelType::root());
        EXPECT_EQ(flagsOf(panel), (Flags{true, false, false, false}));
    }
    request(PanelType::root());
    EXPECT_EQ(flagsOf(panel), (Flags{true, false, false, false}));
}

TEST_F(PanelRouting, FlagsAreWrittenRootFirstThenPresetListsThenMore)
{
    std::vector<std::string> order;
    QObject::connect(&panel, &PanelViewModel::isInRootPanelChanged, [&] { order.push_back("root"); });
    QObject::connect(&panel, &PanelViewModel::isInHomePresetPanelChanged, [&] { order.push_back("home"); });
    QObject::connect(&panel, &PanelViewModel::isInLockPresetPanelChanged, [&] { order.push_back("lock"); });
    QObject::connect(&panel, &PanelViewModel::isInMorePanelChanged, [&] { order.push_back("more"); });
    // Called directly, bypassing the throttle. On a fresh panel, each of the four change signals
    // is emitted once, in this order.
    panel.applyPanelType();
    EXPECT_EQ(order, (std::vector<std::string>{"root", "home", "lock", "more"}));
}

TEST_F(PanelRouting, ABurstWithinTheIntervalMovesOnceThenTakesTheLatest)
{
    panel.panelTypeSubject().send(PanelType::preset(PanelTarget::homeScreen));
    ASSERT_TRUE(ManualThrottleTimer::fire(timer)); // the loop turns: the first request passes
    EXPECT_EQ(panel.panelType(), PanelType::preset(PanelTarget::homeScreen));
    EXPECT_EQ(timer.interval, PanelViewModel::kThrottleInterval);

    // Both sends land inside the armed interval and are held.
    panel.panelTypeSubject().send(PanelType::more());
    panel.panelTypeSubject().send(PanelType::preset(PanelTarget::lockScreen));
    EXPECT_EQ(panel.panelType(), PanelType::preset(PanelTarget::homeScreen)) << "held within the interval";

    ASSERT_TRUE(ManualThrottleTimer::fire(timer)); // 675 ms later only the latest passes
    // Only the lock-screen request passes. From the home page it returns to the root, so the more
    // page never opens.
    EXPECT_EQ(panel.panelType(), PanelType::root());
    ASSERT_TRUE(ManualThrottleTimer::fire(timer));
    EXPECT_FALSE(timer.armed) << "nothing else was held";
    EXPECT_EQ(panel.panelType(), PanelType::root());
}

TEST(PanelViewModelShared, IsOneInstanceOnTheRootPage)
{
    // shared returns the same object on each call, and it starts on the root page.
    EXPECT_EQ(&PanelViewModel::shared(), &PanelViewModel::shared());
    EXPECT_TRUE(PanelViewModel::shared().isInRootPanel());
}
