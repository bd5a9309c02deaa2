#include <GlowmeshKernel/KernelScheduler.h>

#include <algorithm>
#include <atomic>

namespace {

// Chunks are claimed with one atomic counter so fast workers take more of them.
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
        m_stopping = true;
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
    {
        std::lock_guard state(m_stateLock);
        m_body = &body;
        m_count = count;
        m_grain = grain;
        m_nextChunk.store(0, std::memory_order_relaxed);
        m_busyWorkers = static_cast<unsigned>(m_workers.size());
        ++m_generation;
    }
    m_wakeWorkers.notify_all();
    runChunks(body, count, grain, m_nextChunk);

    // Every worker checks in for this loop before the next one may start, so none of them can
    // still be reading this loop's body when it goes out of scope.
    std::unique_lock state(m_stateLock);
    m_workersDone.wait(state, [this] { return m_busyWorkers == 0; });
    m_body = nullptr;
}

void KernelScheduler::workerLoop()
{
    std::uint64_t seenGeneration = 0;
    std::unique_lock state(m_stateLock);
    for (;;) {
        m_wakeWorkers.wait(state, [&] { return m_stopping || m_generation != seenGeneration; });
        if (m_stopping)
            return;
        seenGeneration = m_generation;
        const Body* body = m_body;
        const int count = m_count;
        const int grain = m_grain;
        state.unlock();
        runChunks(*body, count, grain, m_nextChunk);
        state.lock();
        if (--m_busyWorkers == 0)
            m_workersDone.notify_one();
    }
}
