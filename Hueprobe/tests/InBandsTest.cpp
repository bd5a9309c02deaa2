#include "../src/InBands_p.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

using namespace Hueprobe;

TEST(InBands, RunsEveryBandOnce)
{
    for (const int count : {0, 1, 3, 64}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        inBands(count, [&](int index) { ++runs[static_cast<std::size_t>(index)]; });
        for (const std::atomic<int>& run : runs)
            EXPECT_EQ(run, 1);
    }
}

// A band that throws (memory short) ends the run: the exception reaches the caller once every
// thread has stopped, so nothing still runs on what the caller frees as it unwinds.
TEST(InBands, AThrownBandReachesTheCallerOnceEveryThreadHasStopped)
{
    std::atomic<int> running = 0;
    EXPECT_THROW(inBands(256,
                         [&](int index) {
                             ++running;
                             if (index == 5) {
                                 --running;
                                 throw std::bad_alloc();
                             }
                             // Some work, so that other bands are still at it when one throws.
                             volatile unsigned sum = 0;
                             for (unsigned i = 0; i < 100000; ++i)
                                 sum = sum + i;
                             --running;
                         }),
                 std::bad_alloc);
    EXPECT_EQ(running, 0);
}
