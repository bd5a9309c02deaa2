// Loading the user presets: every file of the presets folder is read and decoded on each load.
#include "shared/ARVUserDefaults.h"
#include "shared/VivraPresetUserDefined.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "support/UserPresets.h"

namespace {

void BM_LoadUserPresets(benchmark::State& state)
{
    // count is the number of preset files in the folder, 1000 as registered.
    const int count = static_cast<int>(state.range(0));
    bench::usePrivatePresetFolder(count);
    for (auto _ : state) {
        // Every iteration loads again from disk, so each one reads and decodes all count files.
        loadUserPresets();
        benchmark::DoNotOptimize(VivraPresetUserDefined::allCases().data());
    }
    // Checked after timing, so a load that skips or duplicates files is reported as an error
    // rather than as a faster time.
    if (VivraPresetUserDefined::allCases().size() != std::size_t(count))
        state.SkipWithError("not every preset loaded");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadUserPresets)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
