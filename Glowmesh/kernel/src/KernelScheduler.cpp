#include <GlowmeshKernel/KernelScheduler.h>

#include <algorithm>

namespace {

// About 30 µs of polling before a thread goes to sleep: frames that follow each other closely
// then start without a wake-up through the kernel, and an idle view costs nothing after it.
constexpr int kSpinRounds = 2000;

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Chunks are claimed with one atomic counter so fast threads take more of them.
void runChunks(const KernelScheduler::Body& body, int count, int grain, std::atomic<int>& next)
{
    for (;;) {
        const int begin = next.fetch_add(grain, std::memory_order_relaxed);
        if (begin >= count)
            return;
        body(begin, std::min(count, begin + grain));
    }
}

} // namespace

KernelScheduler::KernelScheduler(unsigned workerCount)
{
    m_workers.reserve(workerCount);
    for (unsigned i = 0; i < workerCount; ++i)
        m_workers.emplace_back([this] { workerLoop(); });
}

KernelScheduler::~KernelScheduler()
{
    {
        std::lock_guard state(m_stateLock);
        m_stopping.store(true, std::memory_order_release);
    }
    m_wakeWorkers.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

KernelScheduler& KernelScheduler::shared()
{
    // Leaked on purpose: workers must not be joined from static destruction while a render
    // thread might still use them.
    static KernelScheduler* scheduler = new KernelScheduler(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return *scheduler;
}

void KernelScheduler::parallelFor(int count, int grain, const Body& body)
{
    if (count <= 0)
        return;
    grain = std::max(1, grain);
    if (m_workers.empty() || count <= grain) {
        for (int begin = 0; begin < count; begin += grain)
            body(begin, std::min(count, begin + grain));
        return;
    }

    std::lock_guard loop(m_loopLock);
    // The loop's description is published by the release store of the generation below.
    m_body = &body;
    m_count = count;
    m_grain = grain;
    m_nextChunk.store(0, std::memory_order_relaxed);
    m_busyWorkers.store(static_cast<unsigned>(m_workers.size()), std::memory_order_relaxed);
    {
        // Under the lock, so a worker about to sleep either sees the new generation or is woken.
        std::lock_guard state(m_stateLock);
        m_generation.fetch_add(1, std::memory_order_release);
    }
    m_wakeWorkers.notify_all();
    runChunks(body, count, grain, m_nextChunk);

    // Every worker checks in for this loop before the next one may start, so none of them can
    // still be reading this loop's body when it goes out of scope.
    for (int round = 0; round < kSpinRounds && m_busyWorkers.load(std::memory_order_acquire) != 0; ++round)
        relax();
    if (m_busyWorkers.load(std::memory_order_acquire) != 0) {
        std::unique_lock state(m_stateLock);
        m_workersDone.wait(state, [this] { return m_busyWorkers.load(std::memory_order_acquire) == 0; });
    }
    m_body = nullptr;
}

void KernelScheduler::workerLoop()
{
    std::uint64_t seenGeneration = 0;
    for (;;) {
        auto newLoop = [&] {
            return m_stopping.load(std::memory_order_acquire) ||
                   m_generation.load(std::memory_order_acquire) != seenGeneration;
        };
        for (int round = 0; round < kSpinRounds && !newLoop(); ++round)
            relax();
        if (!newLoop()) {
            std::unique_lock state(m_stateLock);
            m_wakeWorkers.wait(state, newLoop);
        }
        if (m_stopping.load(std::memory_order_acquire))
            return;
        seenGeneration = m_generation.load(std::memory_order_acquire);
        runChunks(*m_body, m_count, m_grain, m_nextChunk);
        if (m_busyWorkers.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // The caller may be asleep; notifying under the lock cannot slip between its check
            // and its wait.
            std::lock_guard state(m_stateLock);
            m_workersDone.notify_one();
        }
    }
}
