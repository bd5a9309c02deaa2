#include <GlowmeshKernel/BlendColors.h>
#include <GlowmeshKernel/KernelScheduler.h>
#include <GlowmeshKernel/KernelStats.h>

#include "BlendRows_p.h"
#include "FrameConstants_p.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

namespace {

// Until a frame has been measured: about what one pixel with eight stops takes on one thread of
// a current desktop processor.
constexpr double kInitialNsPerPixel = 4.0;

// One thread's cost per pixel, smoothed over frames; a cost only steers the split, so frames
// from several threads may race on it.
std::atomic<double> g_nsPerPixel{kInitialNsPerPixel};

struct StatsCounters {
    std::atomic<std::uint64_t> frames{0};
    std::atomic<std::uint64_t> pixels{0};
    std::atomic<std::uint64_t> busyNs{0};
};
static_assert(sizeof(StatsCounters) == 3 * sizeof(std::uint64_t));
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

StatsCounters& statsCounters()
{
    static StatsCounters* counters = [] {
        const char* path = std::getenv("GLOWMESH_KERNEL_STATS");
        if (path != nullptr && *path != '\0') {
            const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) {
                void* shared = MAP_FAILED;
                if (::ftruncate(fd, sizeof(StatsCounters)) == 0)
                    shared = ::mmap(nullptr, sizeof(StatsCounters), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
                ::close(fd);
                if (shared != MAP_FAILED)
                    return new (shared) StatsCounters;
            }
        }
        return new StatsCounters;
    }();
    return *counters;
}

// The calling thread's CPU time: a chunk's cost without the time the thread was descheduled, so
// a busy machine does not make frames look dearer than they are.
std::int64_t threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

KernelStats kernelStats()
{
    const StatsCounters& counters = statsCounters();
    return {counters.frames.load(std::memory_order_relaxed), counters.pixels.load(std::memory_order_relaxed),
            counters.busyNs.load(std::memory_order_relaxed)};
}

void blend_colors(const Uniforms& uniforms, const RgbaBuffer& target)
{
    blend_colors(uniforms, target, KernelScheduler::shared());
}

void blend_colors(const Uniforms& uniforms, const RgbaBuffer& target, KernelScheduler& scheduler)
{
    if (target.pixels == nullptr || target.width <= 0 || target.height <= 0)
        return;
    const double nsPerRow = g_nsPerPixel.load(std::memory_order_relaxed) * target.width;
    const LoopSplit split = KernelScheduler::splitFor(target.height, nsPerRow, int(scheduler.workerCount()) + 1);
    const glowmesh_kernel::FrameConstants constants(uniforms, target.width, target.height);
    std::atomic<std::int64_t> busyNs{0};
    scheduler.parallelFor(target.height, split, [&](int begin, int end) {
        const std::int64_t start = threadCpuNs();
        glowmesh_kernel::blendRowsSimd(constants, target, begin, end);
        busyNs.fetch_add(threadCpuNs() - start, std::memory_order_relaxed);
    });

    const double pixels = double(target.width) * target.height;
    const double measured = double(busyNs.load(std::memory_order_relaxed)) / pixels;
    if (measured > 0) {
        const double previous = g_nsPerPixel.load(std::memory_order_relaxed);
        g_nsPerPixel.store(previous + (measured - previous) / 4, std::memory_order_relaxed);
    }
    StatsCounters& stats = statsCounters();
    stats.frames.fetch_add(1, std::memory_order_relaxed);
    stats.pixels.fetch_add(std::uint64_t(pixels), std::memory_order_relaxed);
    stats.busyNs.fetch_add(std::uint64_t(busyNs.load(std::memory_order_relaxed)), std::memory_order_relaxed);
}
