#include <GlowmeshKernel/KernelScheduler.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(KernelScheduler, EveryIndexRunsExactlyOnce)
{
    const struct {
        unsigned workers;
        int count;
        int grain;
    } cases[] = {{0, 10, 3}, {0, 1, 1}, {3, 1000, 7}, {3, 2, 1}, {7, 2532, 39}, {7, 5, 100}, {2, 17, 0},
                   {3, 1500000, 1}}; // more single-index chunks than a loop can count: larger chunks
    for (const auto& c : cases) {
        KernelScheduler scheduler(c.workers);
        EXPECT_EQ(scheduler.workerCount(), c.workers);
        for (int repeat = 0; repeat < 3; ++repeat) {
            std::vector<std::atomic<int>> hits(c.count);
            scheduler.parallelFor(c.count, c.grain, [&](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    hits[i].fetch_add(1, std::memory_order_relaxed);
            });
            for (int i = 0; i < c.count; ++i)
                ASSERT_EQ(hits[i].load(), 1) << c.workers << " workers, index " << i;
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
    EXPECT_EQ(chunks, (std::vector<std::pair<int, int>>{{0, 4}, {4, 8}, {8, 10}}));
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    scheduler.parallelFor(0, 4, [&](int, int) { ADD_FAILURE() << "no indices, no call"; });
}

TEST(KernelScheduler, LoopsFromSeveralThreadsTakeTurns)
{
    KernelScheduler scheduler(3);
    constexpr int kCallers = 4, kLoops = 50, kCount = 64;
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
    for (int t = 0; t < kCallers; ++t)
        EXPECT_EQ(sums[t], std::vector<int>(kCount, kLoops)) << "caller " << t;
}

} // namespace
