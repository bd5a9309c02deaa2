#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/testing/TestSupport.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using platform::SerialQueue;

TEST(SerialQueue, RunsBlocksOneAtATimeInOrderOffTheCallingThread)
{
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    const auto caller = std::this_thread::get_id();
    bool ranOnCaller = false;
    std::atomic<bool> lastRan{false};
    {
        SerialQueue queue("test.queue");
        EXPECT_EQ(queue.label(), "test.queue");
        for (int i = 0; i < 200; ++i) {
            queue.async([&, i] {
                overlapped |= running.fetch_add(1) != 0;
                ranOnCaller |= std::this_thread::get_id() == caller;
                order.push_back(i);
                running.fetch_sub(1);
            });
        }
        queue.async([&] { lastRan = true; });
    } // destruction does not wait, but what was queued still runs
    ASSERT_TRUE(platform::testing::waitUntil([&] { return lastRan.load(); }));
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(ranOnCaller);
}

TEST(SerialQueue, SyncWaitsAndRunsInlineWhenAlreadyOnTheQueue)
{
    SerialQueue queue("test.sync");
    int value = 0;
    bool current = false;
    queue.sync([&] {
        current = queue.isCurrent();
        queue.sync([&] { value = 7; }); // would deadlock if not inline
    });
    EXPECT_TRUE(current);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_EQ(value, 7);
}

TEST(SerialQueue, DestructionDoesNotWaitForABlockThatWaitsForTheMainThread)
{
    std::atomic<bool> presented{false};
    auto queue = std::make_unique<SerialQueue>("test.render");
    std::atomic<bool> started{false};
    queue->async([&] {
        started = true;
        platform::mainSync([&] { presented = true; });
    });
    ASSERT_TRUE(platform::testing::waitUntil([&] { return started.load(); }));
    queue.reset(); // on the main thread, while the block waits for it: must not deadlock
    ASSERT_TRUE(platform::testing::waitUntil([&] { return presented.load(); }));
}

TEST(SerialQueue, LastOwnerMayLetGoFromInsideABlock)
{
    auto queue = std::make_shared<SerialQueue>("test.self");
    std::atomic<bool> released{false};
    std::weak_ptr<SerialQueue> weak = queue;
    queue->async([&, q = queue]() mutable {
        q.reset(); // not the last owner yet
    });
    queue->async([&, q = std::move(queue)]() mutable {
        q.reset(); // the last owner, on the queue's own worker
        released = true;
    });
    ASSERT_TRUE(platform::testing::waitUntil([&] { return released.load(); }));
    EXPECT_TRUE(weak.expired());
}

TEST(MainQueue, AsyncBlocksRunOnTheMainThreadInOrder)
{
    ASSERT_TRUE(platform::isMainThread());
    std::mutex lock;
    std::vector<int> order;
    bool allOnMain = true;
    std::thread poster([&] {
        EXPECT_FALSE(platform::isMainThread());
        for (int i = 0; i < 50; ++i) {
            platform::mainAsync([&, i] {
                std::lock_guard guard(lock);
                allOnMain &= platform::isMainThread();
                order.push_back(i);
            });
        }
    });
    poster.join();
    ASSERT_TRUE(platform::testing::waitUntil([&] {
        std::lock_guard guard(lock);
        return order.size() == 50;
    }));
    EXPECT_TRUE(allOnMain);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(MainQueue, SyncRunsInlineOnMainAndWaitsFromOtherThreads)
{
    int inlineValue = 0;
    platform::mainSync([&] { inlineValue = 1; });
    EXPECT_EQ(inlineValue, 1); // no event loop needed on the main thread

    std::atomic<bool> done{false};
    bool ranOnMain = false;
    std::thread worker([&] {
        platform::mainSync([&] { ranOnMain = platform::isMainThread(); });
        done = true;
    });
    ASSERT_TRUE(platform::testing::waitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

// Deliberately racy, so disabled: run it under the tsan preset with
// --gtest_also_run_disabled_tests to see that a race in our own code reached through the main
// queue, a queued call or a call made by QMetaObject::invokeMethod is still reported with
// scripts/tsan.supp in force: three reports, one per variable (the last one was hidden while
// invokeMethod was suppressed as a whole).
TEST(MainQueue, DISABLED_ARaceInABlockOnTheMainThreadIsReported)
{
    int viaMainQueue = 0;
    int viaQueuedCall = 0;
    int viaInvokedCall = 0;
    std::atomic<int> ran{0};
    std::atomic<bool> invoking{false};
    std::thread writer([&] {
        platform::mainAsync([&] {
            viaMainQueue += 1;
            ++ran;
        });
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] {
            viaQueuedCall += 1;
            ++ran;
        }, Qt::QueuedConnection);
        // After the posts: nothing orders these before the blocks.
        viaMainQueue += 2;
        viaQueuedCall += 2;
        while (!invoking.load(std::memory_order_relaxed)) {
        }
        viaInvokedCall += 2;
    });
    ASSERT_TRUE(platform::testing::waitUntil([&] { return ran.load() == 2; }));
    invoking.store(true, std::memory_order_relaxed);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { viaInvokedCall += 1; }, Qt::DirectConnection);
    writer.join();
}

TEST(MainQueue, ABlockPostedAfterTheApplicationHasGoneIsDropped)
{
    QProcess helper;
    helper.start(QStringLiteral(APPLICATION_LIFETIMES_HELPER), {});
    ASSERT_TRUE(helper.waitForFinished(60000)) << "a late block blocked the next application's queue";
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(helper.readAllStandardOutput()), QStringLiteral("first block ran\nsecond block ran\n"))
        << helper.readAllStandardError().toStdString();
}
