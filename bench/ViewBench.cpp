// The gradient views on a real frame clock, offscreen: the CPU a paused view costs, the CPU an
// animating full-screen phone-sized view costs, and the memory a view holds (its drawables) and
// whether that grows with time.
#include "Glowmesh/AnimatedMulticolorGradientView.h"
#include "Glowmesh/MetalLayer.h"
#include "Glowmesh/MetalLink.h"
#include "Glowmesh/VivraPreset.h"
#include "Glowmesh/VivraView.h"

#include <Framepulse/DisplayLink.h>
#include <platform/Binding.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class T>
platform::Binding<T> constant(T value)
{
    return platform::Binding<T>::constant(value);
}

// A wallpaper-like view in its own window: a preset, repeated over all eight points.
std::unique_ptr<VivraView> makeWallpaper(QSize size, double speed)
{
    AnimatedGradientInputs inputs;
    inputs.speed = speed;
    inputs.repeats = true;
    auto view = std::make_unique<VivraView>(VivraPreset(VivraPreset::sunset), constant(inputs));
    view->resize(size);
    view->show();
    return view;
}

struct Frames {
    explicit Frames(AnimatedMulticolorGradientView& view)
    {
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const auto drawable = view.presentedDrawable();
            if (drawable.get() != last) {
                last = drawable.get();
                ++count;
            }
        });
        timer.start(1);
    }
    QTimer timer;
    const void* last = nullptr;
    int count = 0;
};

double cpuPercentOver(int milliseconds)
{
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEventLoopFor(milliseconds);
    return 100.0 * (processCpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) * 1e-9);
}

struct NoOpDelegate final : DisplayLinkDelegate {
    void synchronization() override {}
};

// Baseline for the paused view: the same 10 s with one bare subscription to the 60 Hz clock,
// whose delegate does nothing.
void BM_BareClockSubscriptionCpu(benchmark::State& state)
{
    for (auto _ : state) {
        DisplayLink link;
        const auto delegate = std::make_shared<NoOpDelegate>();
        link.delegatingObject(delegate);
        runEventLoopFor(500);
        state.counters["cpu_percent_of_one_core"] = cpuPercentOver(10000);
    }
}
BENCHMARK(BM_BareClockSubscriptionCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same with a shown empty window of the paused view's size beside the subscription.
void BM_BareClockSubscriptionAndEmptyWindowCpu(benchmark::State& state)
{
    for (auto _ : state) {
        DisplayLink link;
        const auto delegate = std::make_shared<NoOpDelegate>();
        link.delegatingObject(delegate);
        QWidget window;
        window.resize(390, 844);
        window.show();
        runEventLoopFor(500);
        state.counters["cpu_percent_of_one_core"] = cpuPercentOver(10000);
    }
}
BENCHMARK(BM_BareClockSubscriptionAndEmptyWindowCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A paused view (speed 0, no fade running) on the 60 Hz clock for 10 s: each tick only asks
// whether to draw. Reported as the process's CPU time in % of one core.
void BM_PausedViewCpu(benchmark::State& state)
{
    for (auto _ : state) {
        const auto view = makeWallpaper({390, 844}, 0.0);
        runEventLoopFor(500); // the first layout and the one update after the inputs settle
        state.counters["cpu_percent_of_one_core"] = cpuPercentOver(10000);
    }
}
BENCHMARK(BM_PausedViewCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// An animating 1170 × 2532 view (a phone screen at scale 3) on the 60 Hz clock for 10 s.
void BM_AnimatingPhoneViewCpu(benchmark::State& state)
{
    for (auto _ : state) {
        const auto view = makeWallpaper({1170, 2532}, 1.0);
        runEventLoopFor(500);
        Frames frames(*view->gradientView());
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEventLoopFor(10000);
        const double seconds = double(wall.nsecsElapsed()) * 1e-9;
        const double cpu = processCpuSeconds() - cpuBefore;
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / seconds;
        state.counters["frames_per_second"] = frames.count / seconds;
    }
}
BENCHMARK(BM_AnimatingPhoneViewCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Memory of one animating 390 × 844 view: its drawables after the first second and after 20 more
// seconds of frames, and the process's resident size over the same time.
void BM_ViewMemoryOverTime(benchmark::State& state)
{
    for (auto _ : state) {
        const auto view = makeWallpaper({390, 844}, 1.0);
        const MetalLayer& layer = view->gradientView()->metalLink()->metalLayer();
        runEventLoopFor(1000);
        const std::size_t drawablesEarly = layer.allocatedBytes();
        const long residentEarly = residentBytes();
        Frames frames(*view->gradientView());
        runEventLoopFor(20000);
        state.counters["frames"] = frames.count;
        state.counters["drawable_bytes_early"] = double(drawablesEarly);
        state.counters["drawable_bytes_late"] = double(layer.allocatedBytes());
        state.counters["drawables_late"] = layer.allocatedDrawableCount();
        state.counters["one_drawable_bytes"] = 390.0 * 844.0 * 4.0;
        state.counters["resident_growth_bytes"] = double(residentBytes() - residentEarly);
    }
}
BENCHMARK(BM_ViewMemoryOverTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
