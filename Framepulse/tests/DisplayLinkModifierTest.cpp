/*
 * Exercises DisplayLinkModifier against a ManualRegistry, so each dispatchUpdate() is exactly one
 * tick. The modifier is attached with body() to a QWidget and forwards ticks to a callback, either
 * on the main thread or on the driver's queue. The fixture's helpers first wait for a tick to
 * reach the driver queue, then drain the main queue, so a test can assert that a callback did not
 * happen without racing it. The tests cover visibility switching the delegate, a callback replaced
 * while a block is queued, queue-side delivery, and widget destruction ending the subscription.
 */
#include "ManualRegistry.h"

#include "Framepulse/DisplayLinkModifier.h"

#include "platform/MainQueue.h"
#include "platform/testing/TestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

using platform::testing::waitUntil;

namespace {

class DisplayLinkModifierTest : public ::testing::Test {
protected:
    // One tick, returned once the modifier's queue has handled it (and, on the main-thread
    // variant, queued its main-thread block) without running the main event loop meanwhile.
    void tickAndWaitForQueue(const DisplayLinkModifier& modifier)
    {
        std::promise<void> handled;
        // The subscription is a local, so it lives only for this call. Later ticks cannot set the
        // promise a second time, which would throw.
        auto subscription = modifier.link().driver()->sink([&] { handled.set_value(); });
        m_registry.dispatchUpdate();
        handled.get_future().wait();
    }

    // Runs the main queue up to everything posted before this call.
    static void drainMainQueue()
    {
        bool drained = false;
        // ASSERT_TRUE in a void helper returns only from the helper on failure. The calling test
        // goes on running.
        platform::mainAsync([&] { drained = true; });
        ASSERT_TRUE(waitUntil([&] { return drained; }));
    }

    // Installs itself as the process registry for the fixture's lifetime and is removed again when
    // the fixture is destroyed.
    ManualRegistry m_registry;
};

} // namespace

TEST_F(DisplayLinkModifierTest, MainThreadCallbackFollowsVisibility)
{
    std::atomic<int> calls{0};
    std::atomic<bool> offMain{false};
    QWidget content;
    // The modifier is never deleted here; body() makes the widget its parent (checked below), so
    // it goes when the widget does.
    auto* modifier = new DisplayLinkModifier(true, [&] {
        // Latches: once any call runs off the main thread, offMain stays true.
        offMain = offMain || !platform::isMainThread();
        ++calls;
    });
    EXPECT_EQ(modifier->body(&content), &content);
    EXPECT_EQ(modifier->parent(), &content);
    EXPECT_FALSE(modifier->link().delegatingObject().expired()) << "the context is the delegate from the start";

    content.show();
    m_registry.dispatchUpdate();
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_FALSE(offMain);

    // Hiding clears the delegate at once but leaves the driver registered. The following tick
    // therefore reaches the queue and yet calls nothing.
    content.hide();
    EXPECT_TRUE(modifier->link().delegatingObject().expired());
    tickAndWaitForQueue(*modifier);
    drainMainQueue();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_registry.referenceHolder().size(), 1u) << "hiding keeps the subscription";

    content.show();
    m_registry.dispatchUpdate();
    EXPECT_TRUE(waitUntil([&] { return calls == 2; }));
}

TEST_F(DisplayLinkModifierTest, ReplacedCallbackIsTheOneAQueuedBlockCalls)
{
    std::vector<char> calls; // main thread only
    QWidget content;
    auto* modifier = new DisplayLinkModifier(true, [&] { calls.push_back('a'); });
    modifier->body(&content);
    content.show();

    // setCallback comes after the main-thread block is queued. Recording 'b' shows that the block
    // reads the current callback when it runs, not when it was queued.
    tickAndWaitForQueue(*modifier); // the main-thread block is queued now, with 'a' in place
    modifier->context()->setCallback([&] { calls.push_back('b'); });
    ASSERT_TRUE(waitUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, std::vector<char>{'b'});
}

TEST_F(DisplayLinkModifierTest, QueueCallbackRunsOnTheDriverQueue)
{
    std::atomic<int> calls{0};
    std::atomic<bool> offQueue{false};
    QWidget content;
    // false selects delivery on the driver's queue. The callback starts empty and is set
    // afterwards.
    auto* modifier = new DisplayLinkModifier(false, {});
    modifier->context()->setCallback([&, modifier] {
        offQueue = offQueue || !modifier->link().driver()->dispatchQueue().isCurrent();
        ++calls;
    });
    modifier->body(&content);
    content.show();
    // Calls are checked with no wait: the modifier's callback is expected to have run before this
    // extra sink's signal returns.
    tickAndWaitForQueue(*modifier);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(offQueue);
}

TEST_F(DisplayLinkModifierTest, DestroyedWidgetEndsTheSubscriptionAndQueuedCallsCallNothing)
{
    bool called = false;
    auto content = std::make_unique<QWidget>();
    auto* modifier = new DisplayLinkModifier(true, [&] { called = true; });
    modifier->body(content.get());
    content->show();

    tickAndWaitForQueue(*modifier); // a main-thread call is queued
    // Destroying the widget also destroys the modifier it parents. The driver then leaves the
    // registry, and the main-thread block already queued must find nothing to call.
    content.reset();
    EXPECT_TRUE(m_registry.referenceHolder().empty());
    drainMainQueue();
    EXPECT_FALSE(called);
    // With no drivers left, this tick stops the source.
    m_registry.dispatchUpdate();
    EXPECT_FALSE(m_registry.running);
}
