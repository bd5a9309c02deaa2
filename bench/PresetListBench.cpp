// The preset list with 1,000 user presets, offscreen: building the page until its first frame is
// drawn, one scroll step with its redraw, and the refresh after the library reloads.
#include "VivraAppUi/pages/PresetPanelView.h"

#include "VivraApp/AboutToDo.h"
#include "VivraApp/ViewModel.h"

#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include "support/UserPresets.h"

#include <memory>

namespace {

constexpr int kPresetCount = 1000;

// A private presets folder with kPresetCount files, loaded.
void preparePresets()
{
    bench::usePrivatePresetFolder(kPresetCount);
    PresetManager::shared().reloadPresets();
}

// Lays the page out and draws what is on screen, as the first frame after a change would.
void settle(PresetPanelView& page)
{
    QCoreApplication::sendPostedEvents();
    page.layout()->activate();
    page.scrollArea()->widget()->layout()->activate();
    QPixmap frame = page.grab();
    benchmark::DoNotOptimize(frame.cacheKey());
}

std::unique_ptr<PresetPanelView> makePage(ViewModel& vm)
{
    auto page = std::make_unique<PresetPanelView>(PanelTarget::homeScreen, &vm, &AboutToDo::shared(), &PresetManager::shared());
    page->resize(328, 403);
    page->show();
    settle(*page);
    return page;
}

void BM_PresetListBuild(benchmark::State& state)
{
    preparePresets();
    ViewModel vm(ViewModel::ColorScheme::dark);
    vm.setHomePresetName(QStringLiteral("preset-500"));
    for (auto _ : state) {
        auto page = makePage(vm);
        state.PauseTiming();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(PresetManager::shared().userDefinedPresetNames().size());
}
BENCHMARK(BM_PresetListBuild)->Unit(benchmark::kMillisecond);

void BM_PresetListScrollStep(benchmark::State& state)
{
    preparePresets();
    ViewModel vm(ViewModel::ColorScheme::dark);
    auto page = makePage(vm);
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    const int step = page->scrollArea()->viewport()->height() / 3;
    int value = 0;
    for (auto _ : state) {
        value = value + step > bar->maximum() ? 0 : value + step;
        bar->setValue(value);
        settle(*page);
    }
    state.counters["range_px"] = bar->maximum();
}
BENCHMARK(BM_PresetListScrollStep)->Unit(benchmark::kMicrosecond);

void BM_PresetListReload(benchmark::State& state)
{
    preparePresets();
    ViewModel vm(ViewModel::ColorScheme::dark);
    auto page = makePage(vm);
    for (auto _ : state) {
        // What a presets notification does: the files are read again and the rows follow.
        PresetManager::shared().reloadPresets();
        settle(*page);
    }
}
BENCHMARK(BM_PresetListReload)->Unit(benchmark::kMillisecond);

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
