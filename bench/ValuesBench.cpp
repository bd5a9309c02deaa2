/*
 * Times single value operations: an RGB colour converted to Lab, an LCH colour converted to RGB,
 * and one spring step at three damping ratios. Each iteration counts as one item, so items per
 * second reads as operations per second.
 */
#include <Tincture/ColorConversion.h>
#include <spring/Recoil.h>

#include <benchmark/benchmark.h>

namespace {

void BM_ConvertRgbToLab(benchmark::State& state)
{
    // Initialised before the loop so that setup is not part of the timed work.
    ColorConversion::initialize();
    Tincture color{{200.0, 120.0, 40.0, 1.0}, Tincture::Space::rgb};
    for (auto _ : state) {
        // Marking the input as used stops the compiler from treating the conversion of a constant
        // as loop-invariant and hoisting it out of the loop.
        benchmark::DoNotOptimize(color);
        Tincture lab = ColorConversion::convert(color, Tincture::Space::lab);
        benchmark::DoNotOptimize(lab);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertRgbToLab);

void BM_ConvertLchToRgb(benchmark::State& state)
{
    ColorConversion::initialize();
    Tincture color{{60.0, 40.0, 120.0, 1.0}, Tincture::Space::lch};
    for (auto _ : state) {
        benchmark::DoNotOptimize(color);
        Tincture rgb = ColorConversion::convert(color, Tincture::Space::rgb);
        benchmark::DoNotOptimize(rgb);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertLchToRgb);

// One spring step per iteration at a frame's time step; the target keeps moving so the spring
// never settles and never snaps.
void BM_RecoilStep(benchmark::State& state)
{
    // The argument is a percentage, so argument 50 gives a ratio of 0.5.
    const double ratio = double(state.range(0)) / 100.0;
    Recoil spring{{Recoil::Configuration::defaultAngularFrequency, ratio, 0.0, false}, {0.0, 0.0, 1.0}};
    double target = 1.0;
    for (auto _ : state) {
        target = -target;
        spring.setTarget(target);
        benchmark::DoNotOptimize(spring.update(1.0 / 60.0));
    }
    state.SetItemsProcessed(state.iterations());
}
// 100: critically damped, 50: under-damped, 200: over-damped.
BENCHMARK(BM_RecoilStep)->ArgName("dampingPercent")->Arg(100)->Arg(50)->Arg(200);

} // namespace

BENCHMARK_MAIN();
