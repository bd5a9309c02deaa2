/*
 * Tests KernelScheduler's two entry points: parallelFor, which runs a callback over [begin, end)
 * chunks of an index range, and the static splitFor, which picks a thread count and a grain from
 * the index count, the estimated nanoseconds per index and a thread cap. The checks cover every
 * index being hit exactly once across repeated loops, a split's chunk count lying between its
 * thread count and kChunksPerThread times that, a loop using no more distinct threads than its
 * split allows, zero workers running chunks inline and in order, and several callers sharing one
 * scheduler without losing chunks.
 */
#include <GlowmeshKernel/KernelScheduler.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(KernelScheduler, EveryIndexRunsExactlyOnce)
{
    // Each case gives the pool size, the index count and the grain; grain 0 (2, 17, 0) and a grain
    // above the count (7, 5, 100) must still cover every index.
    const struct {
        unsigned workers;
        int count;
        int grain;
    } cases[] = {{0, 10, 3}, {0, 1, 1}, {3, 1000, 7}, {3, 2, 1}, {7, 2532, 39}, {7, 5, 100}, {2, 17, 0},
                   {3, 1500000, 1}}; // more single-index chunks than a loop can count: larger chunks
    for (const auto& c : cases) {
        KernelScheduler scheduler(c.workers);
        EXPECT_EQ(scheduler.workerCount(), c.workers);
        // Repeating on one scheduler checks that whatever a finished loop leaves behind neither
        // skips nor repeats indices in the next loop.
        for (int repeat = 0; repeat < 3; ++repeat) {
            // Atomic counters because chunks run on several threads at once; relaxed increments
            // are enough because the check runs only after parallelFor has returned.
            std::vector<std::atomic<int>> hits(c.count);
            scheduler.parallelFor(c.count, c.grain, [&](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    hits[i].fetch_add(1, std::memory_order_relaxed);
            });
            // A count of 0 means a chunk was dropped; 2 or more means two chunks overlapped.
            for (int i = 0; i < c.count; ++i)
                ASSERT_EQ(hits[i].load(), 1) << c.workers << " workers, index " << i;
        }
    }
}

TEST(KernelScheduler, SplitFollowsTheWorkNotAFixedGrain)
{
    constexpr double kMs = 1.0e6;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Zero, NaN and infinite costs all count as unknown and take every allowed thread. The
    // threshold pair shows the cut: 100 indices at 2 * kMinThreadNs / 100 each total exactly 2 *
    // kMinThreadNs and get 2 threads, while 0.99 of that stays at 1.
    const struct {
        const char* what;
        int count;
        double nsPerIndex;
        int maxThreads;
        int threads;
    } cases[] = {
        {"one pixel", 1, 4.0, 8, 1},
        {"nothing", 0, 4.0, 8, 1},
        {"tiny frame", 3, 4.0 * 7, 8, 1},
        {"just under two threads' minimum", 100, 2 * KernelScheduler::kMinThreadNs / 100 * 0.99, 8, 1},
        {"two threads' minimum", 100, 2 * KernelScheduler::kMinThreadNs / 100, 8, 2},
        {"phone frame, 1.5 ms", 844, 1.5 * kMs / 844, 8, 1},
        {"pad frame, 4.4 ms", 1180, 4.4 * kMs / 1180, 8, 4},
        {"1170 x 2532, 13 ms", 2532, 13 * kMs / 2532, 8, 8},
        {"3840 x 2160, 33 ms", 2160, 33 * kMs / 2160, 8, 8},
        {"huge rows, few of them", 3, 40 * kMs, 8, 3},
        {"one thread available", 2160, 33 * kMs / 2160, 1, 1},
        {"unknown cost takes every thread", 2532, 0.0, 8, 8},
        {"not a number is unknown", 2532, nan, 8, 8},
        {"endless cost", 2532, inf, 8, 8},
        {"more indices than any claim word holds", 1 << 30, 4.0, 8, 8},
    };
    for (const auto& c : cases) {
        const LoopSplit split = KernelScheduler::splitFor(c.count, c.nsPerIndex, c.maxThreads);
        EXPECT_EQ(split.threads, c.threads) << c.what;
        ASSERT_GE(split.grain, 1) << c.what;
        // Ceiling division, with an empty range counted as one index so its single thread still
        // needs a chunk: 10 indices at grain 4 give (10 + 3) / 4 = 3 chunks.
        const std::int64_t chunks = (std::int64_t(std::max(c.count, 1)) + split.grain - 1) / split.grain;
        EXPECT_GE(chunks, split.threads) << c.what << ": a thread without a chunk";
        EXPECT_LE(chunks, std::int64_t(split.threads) * KernelScheduler::kChunksPerThread) << c.what;
        // Only a known, positive, finite cost can be checked against the minimum work per chunk,
        // and only when the loop is actually split.
        if (split.threads > 1 && c.nsPerIndex > 0 && std::isfinite(c.nsPerIndex)) {
            EXPECT_GE(split.grain * c.nsPerIndex, KernelScheduler::kMinChunkNs) << c.what;
        }
    }
}

TEST(KernelScheduler, ALoopUsesNoMoreThreadsThanItsSplit)
{
    KernelScheduler scheduler(7);
    for (int threads : {1, 2, 5, 8, 20}) {
        for (int repeat = 0; repeat < 20; ++repeat) {
            std::mutex seenLock;
            std::set<std::thread::id> seen;
            std::vector<std::atomic<int>> hits(4000);
            // LoopSplit is given directly, bypassing splitFor: 4000 indices at grain 10 make 400
            // chunks, so every available thread has work to take.
            scheduler.parallelFor(4000, LoopSplit{threads, 10}, [&](int begin, int end) {
                {
                    std::lock_guard guard(seenLock);
                    seen.insert(std::this_thread::get_id());
                }
                for (int i = begin; i < end; ++i)
                    hits[i].fetch_add(1, std::memory_order_relaxed);
            });
            // With 7 workers and the calling thread, at most 8 distinct threads can appear, so a
            // request for 20 is held to 8.
            EXPECT_LE(int(seen.size()), std::min(threads, 8)) << threads << " threads asked";
            if (threads == 1) {
                // A one-thread split must run entirely on the calling thread.
                EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
            }
            for (int i = 0; i < 4000; ++i)
                ASSERT_EQ(hits[i].load(), 1) << threads << " threads, index " << i;
        }
    }
}

TEST(KernelScheduler, ZeroWorkersRunInlineInOrder)
{
    KernelScheduler scheduler(0);
    std::vector<std::pair<int, int>> chunks;
    std::set<std::thread::id> threads;
    scheduler.parallelFor(10, 4, [&](int begin, int end) {
        chunks.emplace_back(begin, end);
        threads.insert(std::this_thread::get_id());
    });
    // Chunks arrive in ascending order with the last one shortened: 10 indices at grain 4 give
    // [0,4), [4,8), [8,10).
    EXPECT_EQ(chunks, (std::vector<std::pair<int, int>>{{0, 4}, {4, 8}, {8, 10}}));
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    // An empty range must not invoke the callback at all.
    scheduler.parallelFor(0, 4, [&](int, int) { ADD_FAILURE() << "no indices, no call"; });
}

TEST(KernelScheduler, LoopsFromSeveralThreadsTakeTurns)
{
    KernelScheduler scheduler(3);
    constexpr int kCallers = 4, kLoops = 50, kCount = 64;
    // Each caller writes only its own row, so plain ints suffice and callers never touch the same
    // element.
    std::vector<std::vector<int>> sums(kCallers, std::vector<int>(kCount, 0));
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t)
        callers.emplace_back([&, t] {
            for (int loop = 0; loop < kLoops; ++loop)
                scheduler.parallelFor(kCount, 5, [&](int begin, int end) {
                    for (int i = begin; i < end; ++i)
                        sums[t][i] += 1; // each index belongs to one chunk, so no two threads share it
                });
        });
    for (std::thread& caller : callers)
        caller.join();
    // After 50 loops every element should read 50; a lost or doubled chunk from interleaved loops
    // would show up as any other value.
    for (int t = 0; t < kCallers; ++t)
        EXPECT_EQ(sums[t], std::vector<int>(kCount, kLoops)) << "caller " << t;
}

} // namespace
