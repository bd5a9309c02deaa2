// Dominant colours of image files as the share target finds them: the file decoded to its
// 200 x 200 thumbnail (reduced while decoding where the format allows), then the iterative
// extraction at fair quality. One benchmark per image of the folder given with --images.
// After the run, one line per image: "colors <file> <distinct results> <hex,hex,...>", so a result
// that changes between iterations shows.
#include "Hueprobe/DominantColors.h"
#include "Hueprobe/HexColor.h"
#include "Hueprobe/ImageInput.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

std::map<std::string, std::set<std::string>> g_results;

std::string palette(const QString& path)
{
    const Hueprobe::ImageInput::Result read = Hueprobe::ImageInput::read(path);
    if (read.error != Hueprobe::ImageInput::Error::none)
        return "error: " + read.errorText.toStdString();
    QStringList hexes;
    for (const platform::PlatformColor& color :
         Hueprobe::dominantColors(read.image, Hueprobe::DominantColorQuality::fair, Hueprobe::DominantColorAlgorithm::iterative))
        hexes.append(Hueprobe::hex(color));
    return hexes.join(',').toStdString();
}

void decodeAndExtract(benchmark::State& state, const QString& path, const std::string& name)
{
    for (auto _ : state) {
        std::string result = palette(path);
        benchmark::DoNotOptimize(result);
        g_results[name].insert(std::move(result));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QString folder;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--images" && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    // Image plug-ins are found through the application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(restCount, rest.data());

    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: palette_bench --images FOLDER [benchmark options]\n");
        return 2;
    }
    const QStringList files = QDir(folder).entryList({"*.png", "*.jpg", "*.jpeg"}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const std::string name = file.toStdString();
        benchmark::RegisterBenchmark(("palette/" + name).c_str(), decodeAndExtract, QDir(folder).filePath(file), name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, results] : g_results)
        std::printf("colors %s %zu %s\n", name.c_str(), results.size(), results.begin()->c_str());
    return 0;
}
