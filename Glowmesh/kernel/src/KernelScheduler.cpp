#include <GlowmeshKernel/KernelScheduler.h>

#include <algorithm>
#include <cmath>
#include <pthread.h>

namespace {

// The claim word: loop generation (24 bits), next unclaimed chunk (20 bits), chunk count (20 bits).
// Claiming a chunk checks all three in one compare-and-swap, so a thread that arrives late can
// never take a chunk of a loop that has ended or read the description of the next one.
constexpr int kChunkBits = 20;
constexpr std::uint64_t kChunkMask = (std::uint64_t(1) << kChunkBits) - 1;
constexpr int kGenerationShift = 2 * kChunkBits;
constexpr std::uint64_t kGenerationMask = (std::uint64_t(1) << (64 - kGenerationShift)) - 1;

std::uint64_t generationOf(std::uint64_t claims) { return claims >> kGenerationShift; }

} // namespace

// One worker sleeps on its own condition variable, so a loop wakes only the workers it asks for
// and they do not queue on one lock when they wake.
struct alignas(64) KernelScheduler::Worker {
    std::mutex wakeLock; // guards wakes, generation and stopping
    std::condition_variable wake;
    std::uint64_t wakes = 0;
    std::uint64_t generation = 0;
    bool stopping = false;
    std::thread thread;
};

KernelScheduler::KernelScheduler(unsigned workerCount)
{
    m_workers.reserve(workerCount);
    for (unsigned i = 0; i < workerCount; ++i) {
        m_workers.push_back(std::make_unique<Worker>());
        Worker& worker = *m_workers.back();
        worker.thread = std::thread([this, &worker] { workerLoop(worker); });
    }
}

KernelScheduler::~KernelScheduler()
{
    for (const std::unique_ptr<Worker>& worker : m_workers) {
        {
            std::lock_guard wake(worker->wakeLock);
            worker->stopping = true;
        }
        worker->wake.notify_one();
        worker->thread.join();
    }
}

KernelScheduler& KernelScheduler::shared()
{
    // Leaked on purpose: workers must not be joined from static destruction while a render
    // thread might still use them.
    static KernelScheduler* scheduler = new KernelScheduler(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return *scheduler;
}

LoopSplit KernelScheduler::splitFor(int count, double nsPerIndex, int maxThreads)
{
    if (count <= 1 || maxThreads <= 1)
        return {1, std::max(1, count)};
    LoopSplit split;
    double chunks = 0;
    if (nsPerIndex > 0) {
        const double work = double(count) * nsPerIndex;
        split.threads = int(std::clamp(std::floor(work / kMinThreadNs), 1.0, double(std::min(maxThreads, count))));
        if (split.threads == 1)
            return {1, count};
        chunks = std::min(double(split.threads) * kChunksPerThread, std::floor(work / kMinChunkNs));
    } else {
        split.threads = std::min(maxThreads, count);
        chunks = double(split.threads) * kChunksPerThread;
    }
    chunks = std::clamp(chunks, double(split.threads), double(count));
    split.grain = std::max(1, int(std::ceil(double(count) / chunks)));
    // Rounding the grain up may leave fewer chunks than threads; a thread without one stays asleep.
    split.threads = std::min(split.threads, int((std::int64_t(count) + split.grain - 1) / split.grain));
    return split;
}

void KernelScheduler::parallelFor(int count, int grain, const Body& body)
{
    parallelFor(count, LoopSplit{int(m_workers.size()) + 1, grain}, body);
}

void KernelScheduler::parallelFor(int count, LoopSplit split, const Body& body)
{
    if (count <= 0)
        return;
    int grain = std::max(1, split.grain);
    if (split.threads <= 1 || m_workers.empty() || count <= grain) {
        for (int begin = 0; begin < count; begin += grain)
            body(begin, std::min(count, begin + grain));
        return;
    }
    if (std::uint64_t(count) / std::uint64_t(grain) >= kChunkMask)
        grain = int(std::uint64_t(count) / kChunkMask + 1);
    const int chunks = int((std::int64_t(count) + grain - 1) / grain);
    const int helpers = std::min({split.threads - 1, int(m_workers.size()), chunks - 1});

    std::lock_guard loop(m_loopLock);
    m_generation = (m_generation + 1) & kGenerationMask;
    if (m_generation == 0)
        m_generation = 1; // 0 is the state before the first loop
    m_body = &body;
    m_count = count;
    m_grain = grain;
    m_doneChunks.store(0, std::memory_order_relaxed);
    m_claims.store(m_generation << kGenerationShift | std::uint64_t(chunks), std::memory_order_release);
    for (int i = 0; i < helpers; ++i) {
        Worker& worker = *m_workers[std::size_t(i)];
        {
            std::lock_guard wake(worker.wakeLock);
            ++worker.wakes;
            worker.generation = m_generation;
        }
        worker.wake.notify_one();
    }
    helpWithLoop(m_generation);

    // Only chunks are waited for: a worker that was descheduled and claimed none does not hold
    // up the frame.
    auto finished = [&] { return m_doneChunks.load(std::memory_order_acquire) == chunks; };
    if (!finished()) {
        std::unique_lock done(m_doneLock);
        m_loopDone.wait(done, finished);
    }
    m_body = nullptr;
}

void KernelScheduler::helpWithLoop(std::uint64_t generation)
{
    std::uint64_t claims = m_claims.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t next = (claims >> kChunkBits) & kChunkMask;
        const std::uint64_t chunks = claims & kChunkMask;
        if (generationOf(claims) != generation || next >= chunks)
            return;
        if (!m_claims.compare_exchange_weak(claims, claims + (std::uint64_t(1) << kChunkBits), std::memory_order_acq_rel,
                                            std::memory_order_acquire))
            continue;
        // The claimed chunk is not done, so its loop is still running and its description valid.
        const int begin = int(next) * m_grain;
        (*m_body)(begin, std::min(m_count, begin + m_grain));
        if (m_doneChunks.fetch_add(1, std::memory_order_acq_rel) + 1 == int(chunks)) {
            // The caller may be asleep; notifying under the lock cannot slip between its check
            // and its wait.
            std::lock_guard done(m_doneLock);
            m_loopDone.notify_one();
        }
        claims = m_claims.load(std::memory_order_acquire);
    }
}

void KernelScheduler::workerLoop(Worker& worker)
{
    // Named, so a profile or the process's thread list shows the kernel's share.
    pthread_setname_np(pthread_self(), "glowmesh-kernel");
    std::uint64_t seenWakes = 0;
    for (;;) {
        std::uint64_t generation = 0;
        {
            std::unique_lock wake(worker.wakeLock);
            worker.wake.wait(wake, [&] { return worker.stopping || worker.wakes != seenWakes; });
            if (worker.stopping)
                return;
            seenWakes = worker.wakes;
            generation = worker.generation;
        }
        helpWithLoop(generation);
    }
}
