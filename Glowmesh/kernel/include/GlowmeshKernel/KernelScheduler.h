#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// How one loop is spread: over `threads` threads (the caller counts as one), in chunks of `grain`
// indices.
struct LoopSplit {
    int threads = 1;
    int grain = 1;
};

// A persistent pool that runs the chunks of one loop on its workers and on the calling thread.
// With zero workers every loop runs inline on the caller, one chunk after the other, which makes
// the kernel's output easy to compare with a threaded run. Workers with nothing to do sleep.
class KernelScheduler {
public:
    // Body of a loop: handles the indices [begin, end).
    using Body = std::function<void(int begin, int end)>;

    // Waking a worker costs more than a small frame's pixels save: a thread joins a loop only for
    // at least this much of its work, and a chunk is not made smaller than kMinChunkNs.
    static constexpr double kMinThreadNs = 1.0e6;
    static constexpr double kMinChunkNs = 25.0e3;
    // Chunks per thread, so that a thread that is slow or starts late does not hold up the loop.
    static constexpr int kChunksPerThread = 16;

    explicit KernelScheduler(unsigned workerCount);
    ~KernelScheduler();
    KernelScheduler(const KernelScheduler&) = delete;
    KernelScheduler& operator=(const KernelScheduler&) = delete;

    // The process-wide scheduler: one worker per hardware thread besides the caller's.
    static KernelScheduler& shared();

    unsigned workerCount() const { return static_cast<unsigned>(m_workers.size()); }

    // The split for `count` indices of about `nsPerIndex` each over at most `maxThreads` threads:
    // no more threads than the work keeps busy for kMinThreadNs each, several chunks per thread
    // but none under kMinChunkNs. An unknown cost (not above 0) takes every thread.
    static LoopSplit splitFor(int count, double nsPerIndex, int maxThreads);

    // Runs body over [0, count) in chunks of about `grain` indices on every thread and returns
    // when all are done. May be called from any thread; loops from several threads take turns on
    // the workers. The body must not call parallelFor on the same scheduler.
    void parallelFor(int count, int grain, const Body& body);
    // The same on split.threads threads at most (fewer when there are fewer workers). A loop on
    // one thread runs inline on the caller, beside other callers' loops.
    void parallelFor(int count, LoopSplit split, const Body& body);

private:
    struct Worker;

    void workerLoop(Worker& worker);
    void helpWithLoop(std::uint64_t generation);

    std::vector<std::unique_ptr<Worker>> m_workers;

    // Held by the thread whose loop currently owns the workers.
    std::mutex m_loopLock;

    // The current loop: written by its caller under m_loopLock before m_claims announces it,
    // read by a thread only after it has claimed one of the loop's chunks.
    std::uint64_t m_generation = 0;
    const Body* m_body = nullptr;
    int m_count = 0;
    int m_grain = 1;
    // Generation, next unclaimed chunk and chunk count of the current loop in one word.
    std::atomic<std::uint64_t> m_claims{0};
    std::atomic<int> m_doneChunks{0};

    // Taken only for the caller to sleep until its loop is done and to wake it.
    std::mutex m_doneLock;
    std::condition_variable m_loopDone;
};
