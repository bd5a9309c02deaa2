/*
 * Posts 64 blocks with globalAsync, then runs the main event loop until a mutex-guarded set holds
 * every index. A counter of blocks that found themselves on the main thread must stay at zero.
 */
#include "platform/GlobalQueue.h"
#include "platform/MainQueue.h"

#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

TEST(GlobalQueue, EveryBlockRunsOnceOffTheMainThread)
{
    constexpr int kBlocks = 64;
    std::mutex lock;
    std::set<int> ran;
    std::atomic<int> onMain{0};
    for (int i = 0; i < kBlocks; ++i) {
        platform::globalAsync([&, i] {
            if (platform::isMainThread())
                ++onMain;
            std::lock_guard guard(lock);
            ran.insert(i);
        });
    }
    ASSERT_TRUE(platform::testing::waitUntil([&] {
        std::lock_guard guard(lock);
        return ran.size() == kBlocks;
    }));
    EXPECT_EQ(onMain.load(), 0);
}
