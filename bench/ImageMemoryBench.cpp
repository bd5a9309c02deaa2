// Peak memory and time of reading the largest images within the budget (8192 x 8192) for their
// colours: `vivra dominant-colors` and `huecatch` (its sheet posting at once), each run as its own
// process, its peak resident size taken from wait4's rusage. The images (a photo-like picture as
// baseline and progressive JPEG, RGB, RGBA and 16-bit PNG) are made once per run, which takes a
// minute.
//
// With VIVRA_BEFORE and HUECATCH_BEFORE naming other builds of the two programs (for example the
// main checkout's), the same runs are made with those too, as "before"; VIVRA_AFTER and
// HUECATCH_AFTER replace this build's (to compare builds of the same type).
#include "support/BenchSupport.h"

#include "platform/testing/PhotoLike.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int kSide = 8192;

struct Image {
    const char* name;
    QString path;
};

std::vector<Image>& images()
{
    static std::vector<Image>* made = [] {
        static QTemporaryDir root;
        bench::usePrivateFolders(root.path());
        qputenv("HUECATCH_TEST_OPENED_LINKS", (root.path() + "/opened-links.txt").toUtf8());
        qputenv("HUECATCH_TEST_POST_NAME", "Bench");
        QImage photo = platform::testing::photoLike(kSide, kSide);
        const auto save = [&](const QImage& image, const char* file, const char* format, bool progressive = false) {
            const QString path = root.path() + "/" + file;
            QImageWriter writer(path, format);
            writer.setProgressiveScanWrite(progressive);
            writer.setQuality(90);
            writer.setCompression(1);
            if (!writer.write(image))
                std::abort();
            return path;
        };
        auto* list = new std::vector<Image>;
        list->push_back({"baseline_jpeg", save(photo, "baseline.jpg", "jpeg")});
        list->push_back({"progressive_jpeg", save(photo, "progressive.jpg", "jpeg", true)});
        list->push_back({"rgb_png", save(photo, "rgb.png", "png")});
        {
            // Alpha from the top edge's transparent to opaque halfway down.
            QImage rgba = photo.convertToFormat(QImage::Format_RGBA8888);
            for (int y = 0; y < kSide / 2; ++y) {
                uchar* line = rgba.scanLine(y);
                for (int x = 0; x < kSide; ++x)
                    line[4 * x + 3] = uchar(255 * y / (kSide / 2));
            }
            list->push_back({"rgba_png", save(rgba, "rgba.png", "png")});
        }
        list->push_back({"rgb16_png", save(photo.convertToFormat(QImage::Format_RGBX64), "rgb16.png", "png")});
        return list;
    }();
    return *made;
}

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0;
};

Run runChild(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// One program on one image, its time as the iteration's and its peak memory as a counter.
void readImage(benchmark::State& state, const std::string& program, bool huecatch, std::size_t image)
{
    const std::string path = images()[image].path.toStdString();
    double peak = 0;
    for (auto _ : state) {
        const Run run = huecatch ? runChild({program, path}) : runChild({program, "dominant-colors", path});
        if (!run.ok) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMegabytes);
    }
    state.counters["peak_MB"] = peak;
}

void registerAll()
{
    struct Program {
        const char* name;
        std::string path;
        bool huecatch;
    };
    const auto from = [](const char* variable, const char* built) {
        const char* set = std::getenv(variable);
        return std::string(set ? set : built);
    };
    std::vector<Program> programs{{"vivra", from("VIVRA_AFTER", VIVRA_EXECUTABLE), false},
                                  {"huecatch", from("HUECATCH_AFTER", HUECATCH_EXECUTABLE), true}};
    if (const char* before = std::getenv("VIVRA_BEFORE"))
        programs.push_back({"vivra_before", before, false});
    if (const char* before = std::getenv("HUECATCH_BEFORE"))
        programs.push_back({"huecatch_before", before, true});
    const char* names[] = {"baseline_jpeg", "progressive_jpeg", "rgb_png", "rgba_png", "rgb16_png"};
    for (std::size_t image = 0; image < std::size(names); ++image) {
        for (const Program& program : programs) {
            benchmark::RegisterBenchmark((std::string(program.name) + "/" + names[image]).c_str(),
                                         [program, image](benchmark::State& state) {
                                             readImage(state, program.path, program.huecatch, image);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(3);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::runUnderPrivateBusIfNone(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
