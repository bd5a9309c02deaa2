// The settings application's window (the real ContentView), offscreen at phone size, default
// preferences: CPU of the whole process while the preview animates and while the window is
// minimised (10 seconds each, user + system time of all threads), and the time from building
// the window to its first drawn gradient frame. Needs a session bus; without one it re-runs itself
// under dbus-run-session.
#include "VivraAppUi/window/ContentView.h"
#include "VivraAppUi/window/BackgroundView.h"
#include "VivraAppUi/window/WindowStyle.h"

#include "Glowmesh/AnimatedMulticolorGradientView.h"
#include "Glowmesh/VivraView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int kMeasureMs = 10000;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool hasFrame(const ContentView& window)
{
    return !window.backgroundView()->gradient()->gradientView()->captureImage().isNull();
}

void measureCpu(benchmark::State& state, bool minimised)
{
    auto window = std::make_unique<ContentView>(WindowStyle::shared().colorScheme());
    window->show();
    runEventLoopFor(2000); // start-up and the first cross-fade are not what is measured
    if (minimised) {
        window->showMinimized();
        runEventLoopFor(500);
    }
    for (auto _ : state) {
        const double before = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEventLoopFor(kMeasureMs);
        const double elapsed = wall.nsecsElapsed() / 1e9;
        state.SetIterationTime(elapsed);
        state.counters["cpu_percent"] = 100.0 * (processCpuSeconds() - before) / elapsed;
    }
}

void BM_SettingsWindowAnimating(benchmark::State& state)
{
    measureCpu(state, false);
}

void BM_SettingsWindowMinimised(benchmark::State& state)
{
    measureCpu(state, true);
}

void BM_SettingsWindowFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<ContentView>(WindowStyle::shared().colorScheme());
        window->show();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (hasFrame(*window) || timer.elapsed() > 10000)
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        poll.stop();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        window.reset();
        runEventLoopFor(100);
    }
}

BENCHMARK(BM_SettingsWindowAnimating)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SettingsWindowMinimised)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SettingsWindowFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::runUnderPrivateBusIfNone(argc, argv);
    // Default preferences in a folder of its own; nothing of the user's is read or written.
    QTemporaryDir sandbox;
    bench::usePrivateFolders(sandbox.path());
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    WindowStyle::shared().setColorScheme(ViewModel::ColorScheme::light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
