/*
 * Tests DisplayLink, its driver and the registry against a ManualRegistry tick source. The areas
 * covered are one source shared by several links, each delegate running on its own serial queue,
 * starting and stopping the source, cleared and freed delegates, teardown, registry order, and
 * links churning on many threads. QueueTicks installs an extra sink on a driver, so it counts
 * ticks reaching the queue whether or not a delegate receives them. This gives a reference for
 * ticks that were delivered to the queue but dropped before the delegate. registered() lists the
 * registry's weakly held drivers in their order.
 */
#include "ManualRegistry.h"
#include "RecordingDelegate.h"

#include "Framepulse/DisplayLink.h"
#include "Framepulse/DisplayLinkDriver.h"

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using platform::testing::waitUntil;

namespace {

// Counts the ticks that reach a driver's queue, whoever the delegate is.
struct QueueTicks {
    // Members initialise in declaration order, so count exists before the sink that increments it
    // is installed. On destruction the subscription ends first.
    explicit QueueTicks(DisplayLinkDriver& driver)
        : subscription(driver.sink([this] { ++count; }))
    {
    }
    std::atomic<int> count{0};
    DisplayLinkDriver::Subscription subscription;
};

class DisplayLinkTest : public ::testing::Test {
protected:
    std::vector<DisplayLinkDriver*> registered() const
    {
        std::vector<DisplayLinkDriver*> drivers;
        // An expired box yields nullptr rather than being skipped, so a dead entry would show up
        // in comparisons.
        for (const WeakBox& box : m_registry.referenceHolder())
            drivers.push_back(box.object.lock().get());
        return drivers;
    }

    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            m_registry.dispatchUpdate();
    }

    ManualRegistry m_registry;
};

} // namespace

TEST_F(DisplayLinkTest, TwoSubscribersShareOneSourceAndEachGetsEveryTickOnItsOwnQueue)
{
    DisplayLink a;
    DisplayLink b;
    auto delegateA = std::make_shared<RecordingDelegate>(&a.driver()->dispatchQueue());
    auto delegateB = std::make_shared<RecordingDelegate>(&b.driver()->dispatchQueue());
    a.delegatingObject(delegateA);
    b.delegatingObject(delegateB);

    // Two links, one start: the second registration finds the source already running.
    EXPECT_TRUE(m_registry.running);
    EXPECT_EQ(m_registry.starts, 1);
    EXPECT_EQ(registered(), (std::vector{a.driver(), b.driver()}));
    EXPECT_NE(a.driver()->id(), b.driver()->id());
    EXPECT_NE(&a.driver()->dispatchQueue(), &b.driver()->dispatchQueue());
    for (const DisplayLink* link : {&a, &b})
        EXPECT_EQ(link->driver()->dispatchQueue().label(), "xy.halcyra.vsync");

    tick(5);
    ASSERT_TRUE(waitUntil([&] { return delegateA->count() == 5 && delegateB->count() == 5; }));
    for (const auto& delegate : {delegateA, delegateB}) {
        EXPECT_FALSE(delegate->ranOffItsQueue());
        EXPECT_FALSE(delegate->ranOnMain());
        // Each delegate runs on a single thread, and the two threads differ (checked next), so
        // each link has its own queue.
        EXPECT_EQ(delegate->threads().size(), 1u);
    }
    EXPECT_NE(*delegateA->threads().begin(), *delegateB->threads().begin());
    EXPECT_EQ(m_registry.stops, 0);
}

TEST_F(DisplayLinkTest, OneMoreTickAfterTheLastSubscriberStopsTheSourceAndANewLinkStartsIt)
{
    // Both ways to leave: destruction, and teardown with the link kept.
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "torn down");
        const int stopsBefore = m_registry.stops;
        auto delegate = std::make_shared<RecordingDelegate>();
        auto link = std::make_unique<DisplayLink>();
        link->delegatingObject(delegate);
        ASSERT_TRUE(m_registry.running);

        if (destroy)
            link.reset();
        else
            link->teardown();
        EXPECT_TRUE(m_registry.running) << "leaving does not stop the source";
        EXPECT_TRUE(registered().empty());

        tick();
        EXPECT_FALSE(m_registry.running);
        EXPECT_EQ(m_registry.stops, stopsBefore + 1);
        // The delegate received nothing, because it left before any tick.
        EXPECT_EQ(delegate->count(), 0);
    }

    const int startsBefore = m_registry.starts;
    DisplayLink again;
    auto delegate = std::make_shared<RecordingDelegate>();
    again.delegatingObject(delegate);
    EXPECT_TRUE(m_registry.running);
    EXPECT_EQ(m_registry.starts, startsBefore + 1);
    tick();
    EXPECT_TRUE(waitUntil([&] { return delegate->count() == 1; }));
}

TEST_F(DisplayLinkTest, ClearedDelegateKeepsTheRegistrationWhileTheQueueStillTicks)
{
    DisplayLink link;
    QueueTicks queued(*link.driver());
    auto delegate = std::make_shared<RecordingDelegate>();
    link.delegatingObject(delegate);
    tick();
    ASSERT_TRUE(waitUntil([&] { return queued.count == 1 && delegate->count() == 1; }));

    // Clearing the delegate keeps the driver registered. QueueTicks goes from 1 to 3 over the next
    // two ticks, while the delegate stays at 1.
    link.delegatingObject({});
    EXPECT_TRUE(link.delegatingObject().expired());
    tick(2);
    ASSERT_TRUE(waitUntil([&] { return queued.count == 3; }));
    EXPECT_EQ(delegate->count(), 1);
    EXPECT_TRUE(m_registry.running);
    EXPECT_EQ(registered(), std::vector{link.driver()});

    // Setting the delegate again resumes delivery on the same driver.
    link.delegatingObject(delegate);
    tick();
    EXPECT_TRUE(waitUntil([&] { return delegate->count() == 2; }));
}

TEST_F(DisplayLinkTest, FreedDelegateDropsTicksQuietly)
{
    DisplayLink link;
    QueueTicks queued(*link.driver());
    auto delegate = std::make_shared<RecordingDelegate>();
    link.delegatingObject(delegate);
    const std::weak_ptr<RecordingDelegate> watch = delegate;
    // The link holds its delegate weakly, so resetting frees it. The following ticks still reach
    // the queue and keep the source running.
    delegate.reset();
    ASSERT_TRUE(watch.expired()) << "the link must not keep its delegate alive";

    tick(3);
    ASSERT_TRUE(waitUntil([&] { return queued.count == 3; }));
    EXPECT_TRUE(m_registry.running);
}

// The host view's pattern: the delegate owns its link, and its last owner may let go while a
// tick is inside synchronization(). The link then ends on its own queue, which must neither
// deadlock nor leave its driver registered.
TEST_F(DisplayLinkTest, DelegateOwningItsLinkMayBeFreedDuringItsOwnTick)
{
    // A delegate that owns its own link, which is the cycle the test needs.
    struct Owner : RecordingDelegate {
        DisplayLink link;
    };
    auto owner = std::make_shared<Owner>();
    owner->link.delegatingObject(owner);
    // Holding makes the first tick block inside synchronization(), keeping the tick's own strong
    // reference alive.
    owner->hold();
    const std::weak_ptr<Owner> watch = owner;

    tick();
    ASSERT_TRUE(waitUntil([&] { return owner->entered(); }));
    Owner* raw = owner.get();
    owner.reset(); // the tick's strong reference is now the last
    EXPECT_FALSE(watch.expired());
    // Releasing lets the tick finish. Dropping its reference then destroys Owner, and with it the
    // link and driver, on the link's queue, not here.
    raw->release();
    // The owner's destruction, and with it the driver's, ends on the link's own queue.
    ASSERT_TRUE(waitUntil([&] { return watch.expired() && registered().empty(); }));

    tick();
    EXPECT_FALSE(m_registry.running);
}

TEST_F(DisplayLinkTest, TeardownDropsQueuedTicksAndDestructionAfterItIsClean)
{
    auto link = std::make_unique<DisplayLink>();
    auto queued = std::make_unique<QueueTicks>(*link->driver());
    auto delegate = std::make_shared<RecordingDelegate>();
    // With the first tick held, the other two of the three stay queued behind it while teardown
    // runs.
    delegate->hold();
    link->delegatingObject(delegate);

    tick(3);
    ASSERT_TRUE(waitUntil([&] { return delegate->entered(); }));
    link->teardown();
    EXPECT_EQ(link->driver(), nullptr);
    EXPECT_TRUE(registered().empty());
    // Calling teardown a second time is a no-op.
    link->teardown(); // nothing left to cancel

    delegate->release();
    // The other subscription was not cancelled, so it sees the two ticks that were still queued.
    ASSERT_TRUE(waitUntil([&] { return queued->count == 3; }));
    EXPECT_EQ(delegate->count(), 1) << "ticks queued before teardown must not be delivered";

    link.reset();
    queued.reset();
    EXPECT_TRUE(m_registry.running);
    // The registry emptied at teardown, so this tick is the first and only stop.
    tick();
    EXPECT_FALSE(m_registry.running);
    EXPECT_EQ(m_registry.stops, 1);
}

TEST_F(DisplayLinkTest, SlowSubscriberGetsEveryTickWhileAFastOneRunsAhead)
{
    constexpr int kTicks = 50;
    DisplayLink slowLink;
    DisplayLink fastLink;
    auto slow = std::make_shared<RecordingDelegate>(&slowLink.driver()->dispatchQueue());
    auto fast = std::make_shared<RecordingDelegate>();
    slowLink.delegatingObject(slow);
    fastLink.delegatingObject(fast);
    slow->hold();

    // The fast delegate receives all 50 while the slow one blocks on its first. The slow count
    // stays 0 because RecordingDelegate counts only after the wait.
    tick(kTicks);
    ASSERT_TRUE(waitUntil([&] { return fast->count() == kTicks && slow->entered(); }));
    EXPECT_EQ(slow->count(), 0);

    slow->release();
    ASSERT_TRUE(waitUntil([&] { return slow->count() == kTicks; }));
    // Once released, the slow delegate gets all 50 ticks, one at a time, on one thread: ticks
    // queue up instead of being dropped or run in parallel.
    EXPECT_FALSE(slow->overlapped());
    EXPECT_FALSE(slow->ranOffItsQueue());
    EXPECT_EQ(slow->threads().size(), 1u);
}

TEST_F(DisplayLinkTest, RegistryKeepsRegistrationOrderListsADriverOnceAndRemoveDoesNotStop)
{
    DisplayLink a;
    DisplayLink b;
    DisplayLink c;
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    for (DisplayLink* link : {&a, &b, &c}) {
        delegates.push_back(std::make_shared<RecordingDelegate>());
        link->delegatingObject(delegates.back());
    }
    ASSERT_EQ(registered(), (std::vector{a.driver(), b.driver(), c.driver()}));

    // Registering a driver that is already listed moves it to the end rather than adding it twice.
    m_registry.delegate(a.driver()->shared_from_this());
    EXPECT_EQ(registered(), (std::vector{b.driver(), c.driver(), a.driver()}));

    // Removing b leaves the source running.
    m_registry.remove(*b.driver());
    EXPECT_EQ(registered(), (std::vector{c.driver(), a.driver()}));
    EXPECT_TRUE(m_registry.running);

    tick();
    ASSERT_TRUE(waitUntil([&] { return delegates[0]->count() == 1 && delegates[2]->count() == 1; }));
    EXPECT_EQ(delegates[1]->count(), 0) << "a removed driver gets no ticks";
    EXPECT_EQ(m_registry.stops, 0);
}

// The last tick counts no drivers and then stops the source outside the lock; a driver that
// registers in between finds the source still running and does not start it. It must still tick.
TEST_F(DisplayLinkTest, RegistrationBetweenTheLastCountAndTheStopKeepsTheSourceRunning)
{
    std::unique_ptr<DisplayLink> late;
    auto delegate = std::make_shared<RecordingDelegate>();
    {
        // The link registers, starting the source, and leaves at once. The next tick therefore
        // counts no drivers and calls stopDisplayLink.
        DisplayLink first;
    }
    // ManualRegistry takes the hook out with std::exchange, so it fires once, inside this tick's
    // stop.
    m_registry.beforeStop = [&] {
        late = std::make_unique<DisplayLink>();
        late->delegatingObject(delegate);
    };
    tick();
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(m_registry.running);
    // The late link must receive ticks even though its registration raced the stop.
    tick();
    EXPECT_TRUE(waitUntil([&] { return delegate->count() == 1; }));
}

TEST_F(DisplayLinkTest, LinksComeAndGoOnManyThreadsWhileTicksRun)
{
    constexpr int kThreads = 4;
    constexpr int kLinksPerThread = 40;
    std::atomic<int> finished{0};
    std::atomic<int> delivered{0};
    // One delegate per thread, shared by all that thread's links. It counts into a single atomic,
    // so ticks from any queue add up.
    struct Counting : DisplayLinkDelegate {
        explicit Counting(std::atomic<int>& c) : counter(c) {}
        void synchronization() override { ++counter; }
        std::atomic<int>& counter;
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            auto delegate = std::make_shared<Counting>(delivered);
            for (int i = 0; i < kLinksPerThread; ++i) {
                DisplayLink link;
                link.delegatingObject(delegate);
                std::this_thread::yield();
                // Every third link clears its delegate and every second is torn down, so links end
                // in all four combinations of cleared and torn down.
                if (i % 3 == 0)
                    link.delegatingObject({});
                if (i % 2 == 0)
                    link.teardown();
            }
            ++finished;
        });
    }
    // The main thread ticks continuously until every worker is done, so ticks overlap registration
    // and removal.
    while (finished < kThreads)
        m_registry.dispatchUpdate();
    for (std::thread& thread : threads)
        thread.join();

    // Whatever the interleaving, the source runs exactly while drivers are left.
    tick();
    EXPECT_TRUE(registered().empty());
    EXPECT_FALSE(m_registry.running);
    EXPECT_GT(delivered, 0);
}
