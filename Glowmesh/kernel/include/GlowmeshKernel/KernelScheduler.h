#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A persistent pool that runs the chunks of one loop on its workers and on the calling thread.
// With zero workers every loop runs inline on the caller, one chunk after the other, which makes
// the kernel's output easy to compare with a threaded run.
class KernelScheduler {
public:
    // Body of a loop: handles the indices [begin, end).
    using Body = std::function<void(int begin, int end)>;

    explicit KernelScheduler(unsigned workerCount);
    ~KernelScheduler();
    KernelScheduler(const KernelScheduler&) = delete;
    KernelScheduler& operator=(const KernelScheduler&) = delete;

    // The process-wide scheduler: one worker per hardware thread besides the caller's.
    static KernelScheduler& shared();

    unsigned workerCount() const { return static_cast<unsigned>(m_workers.size()); }

    // Runs body over [0, count) in chunks of about `grain` indices and returns when all are done.
    // May be called from any thread; loops from several threads take turns on the workers.
    // The body must not call parallelFor on the same scheduler.
    void parallelFor(int count, int grain, const Body& body);

private:
    void workerLoop();
    void helpWithLoop(std::uint64_t generation);

    std::vector<std::thread> m_workers;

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
    std::atomic<bool> m_stopping{false};

    // Taken only to sleep and to wake sleepers; the conditions themselves are the atomics above.
    std::mutex m_stateLock;
    std::condition_variable m_wakeWorkers;
    std::condition_variable m_loopDone;
};
