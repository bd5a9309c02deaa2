#include <GlowmeshKernel/KernelScheduler.h>

#include <algorithm>

namespace {

// About 30 µs of polling before a thread goes to sleep: frames that follow each other closely
// then start without a wake-up through the kernel, and an idle view costs nothing after it.
constexpr int kSpinRounds = 2000;

// The claim word: loop generation (24 bits), next unclaimed chunk (20 bits), chunk count (20 bits).
// Claiming a chunk checks all three in one compare-and-swap, so a thread that arrives late can
// never take a chunk of a loop that has ended or read the description of the next one.
constexpr int kChunkBits = 20;
constexpr std::uint64_t kChunkMask = (std::uint64_t(1) << kChunkBits) - 1;
constexpr int kGenerationShift = 2 * kChunkBits;
constexpr std::uint64_t kGenerationMask = (std::uint64_t(1) << (64 - kGenerationShift)) - 1;

std::uint64_t generationOf(std::uint64_t claims) { return claims >> kGenerationShift; }

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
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
    if (std::uint64_t(count) / std::uint64_t(grain) >= kChunkMask)
        grain = int(std::uint64_t(count) / kChunkMask + 1);
    const int chunks = int((std::int64_t(count) + grain - 1) / grain);

    std::lock_guard loop(m_loopLock);
    m_generation = (m_generation + 1) & kGenerationMask;
    if (m_generation == 0)
        m_generation = 1; // 0 is the state before the first loop
    m_body = &body;
    m_count = count;
    m_grain = grain;
    m_doneChunks.store(0, std::memory_order_relaxed);
    {
        // Under the lock, so a worker about to sleep either sees the new loop or is woken.
        std::lock_guard state(m_stateLock);
        m_claims.store(m_generation << kGenerationShift | std::uint64_t(chunks), std::memory_order_release);
    }
    m_wakeWorkers.notify_all();
    helpWithLoop(m_generation);

    // Only chunks are waited for: a worker that was asleep or descheduled and claimed none does
    // not hold up the frame.
    auto finished = [&] { return m_doneChunks.load(std::memory_order_acquire) == chunks; };
    for (int round = 0; round < kSpinRounds && !finished(); ++round)
        relax();
    if (!finished()) {
        std::unique_lock state(m_stateLock);
        m_loopDone.wait(state, finished);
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
            std::lock_guard state(m_stateLock);
            m_loopDone.notify_one();
        }
        claims = m_claims.load(std::memory_order_acquire);
    }
}

void KernelScheduler::workerLoop()
{
    std::uint64_t seenGeneration = 0;
    auto newLoop = [&] {
        return m_stopping.load(std::memory_order_acquire) ||
               generationOf(m_claims.load(std::memory_order_acquire)) != seenGeneration;
    };
    for (;;) {
        for (int round = 0; round < kSpinRounds && !newLoop(); ++round)
            relax();
        if (!newLoop()) {
            std::unique_lock state(m_stateLock);
            m_wakeWorkers.wait(state, newLoop);
        }
        if (m_stopping.load(std::memory_order_acquire))
            return;
        seenGeneration = generationOf(m_claims.load(std::memory_order_acquire));
        helpWithLoop(seenGeneration);
    }
}
