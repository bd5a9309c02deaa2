// The frame clock's per-tick cost on the main thread, the time a tick takes to reach a
// subscriber's queue, and how closely the main-thread sources keep their rate.
#include <Framepulse/DisplayLink.h>
#include <Framepulse/DisplayLinkDriverHelperBase.h>
#include <Framepulse/FakeDisplayLinkDriverHelper.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Ticks come from the benchmark loop only.
class LoopRegistry final : public DisplayLinkDriverHelperBase {
public:
    LoopRegistry() { setProcessRegistryForTesting(this); }
    ~LoopRegistry() override { setProcessRegistryForTesting(nullptr); }
    void startDisplayLink() override {}
    void stopDisplayLink() override {}
};

struct CountingDelegate : DisplayLinkDelegate {
    void synchronization() override { count.fetch_add(1, std::memory_order_release); }
    std::atomic<long> count{0};
};

// Main-thread work of one tick: one pass over the registry, one enqueue per subscriber.
void BM_DispatchUpdate(benchmark::State& state)
{
    LoopRegistry registry;
    std::vector<std::unique_ptr<DisplayLink>> links;
    std::vector<std::shared_ptr<CountingDelegate>> delegates;
    for (int i = 0; i < state.range(0); ++i) {
        links.push_back(std::make_unique<DisplayLink>());
        delegates.push_back(std::make_shared<CountingDelegate>());
        links.back()->delegatingObject(delegates.back());
    }
    long sent = 0;
    for (auto _ : state) {
        registry.dispatchUpdate();
        ++sent;
        // Keep the queues short, as a real clock at display rate would, outside the timing.
        if (sent % 64 == 0) {
            state.PauseTiming();
            for (const auto& d : delegates)
                while (d->count.load(std::memory_order_acquire) < sent)
                    std::this_thread::yield();
            state.ResumeTiming();
        }
    }
    links.clear();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DispatchUpdate)->Arg(1)->Arg(8)->Arg(64);

// From dispatchUpdate() on the clock's thread to synchronization() on the subscriber's queue.
void BM_TickToDelivery(benchmark::State& state)
{
    LoopRegistry registry;
    DisplayLink link;
    auto delegate = std::make_shared<CountingDelegate>();
    link.delegatingObject(delegate);
    long sent = 0;
    for (auto _ : state) {
        registry.dispatchUpdate();
        ++sent;
        while (delegate->count.load(std::memory_order_acquire) < sent)
            ;
    }
}
BENCHMARK(BM_TickToDelivery)->UseRealTime();

// Tick times, taken where the tick lands; callable from any thread.
struct Recorder : DisplayLinkDelegate {
    void synchronization() override { stamp(); }
    void stamp()
    {
        std::lock_guard guard(lock);
        stamps.push_back(std::chrono::steady_clock::now());
    }
    std::size_t size()
    {
        std::lock_guard guard(lock);
        return stamps.size();
    }
    std::mutex lock; // guards stamps
    std::vector<std::chrono::steady_clock::time_point> stamps;
};

// Mean and longest interval over 120 ticks. start() begins ticking into the recorder, stop()
// ends it.
void measureTicks(benchmark::State& state, const std::function<void(const std::shared_ptr<Recorder>&)>& start,
                  const std::function<void()>& stop)
{
    constexpr std::size_t kTicks = 120;
    double meanMs = 0.0;
    double longestMs = 0.0;
    for (auto _ : state) {
        auto recorder = std::make_shared<Recorder>();
        start(recorder);
        while (recorder->size() <= kTicks)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        stop();
        std::lock_guard guard(recorder->lock);
        const auto& t = recorder->stamps;
        meanMs = std::chrono::duration<double, std::milli>(t[kTicks] - t[0]).count() / kTicks;
        for (std::size_t i = 1; i <= kTicks; ++i)
            longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(t[i] - t[i - 1]).count());
    }
    state.counters["mean_interval_ms"] = meanMs;
    state.counters["longest_interval_ms"] = longestMs;
    state.counters["rate_hz"] = 1000.0 / meanMs;
}

// The 1/60 s source, measured on a subscriber's queue.
void BM_FakeSourceInterval(benchmark::State& state)
{
    DisplayLinkDriverHelperBase::setProcessRegistryForTesting(&FakeDisplayLinkDriverHelper::shared());
    std::unique_ptr<DisplayLink> link;
    measureTicks(
        state,
        [&](const std::shared_ptr<Recorder>& recorder) {
            link = std::make_unique<DisplayLink>();
            link->delegatingObject(recorder);
        },
        [&] { link.reset(); });
    DisplayLinkDriverHelperBase::setProcessRegistryForTesting(nullptr);
}
BENCHMARK(BM_FakeSourceInterval)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a whole-millisecond interval gives: a plain repeating 16 ms QTimer.
void BM_PlainQTimer16ms(benchmark::State& state)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    measureTicks(
        state,
        [&](const std::shared_ptr<Recorder>& recorder) {
            QObject::connect(&timer, &QTimer::timeout, &timer, [recorder] { recorder->stamp(); });
            timer.start(16);
        },
        [&] {
            timer.stop();
            QObject::disconnect(&timer, nullptr, nullptr, nullptr);
        });
}
BENCHMARK(BM_PlainQTimer16ms)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
