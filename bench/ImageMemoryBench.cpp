// Peak memory and time of reading the largest images within the budget (8192 x 8192) for their
// colours: `vivra dominant-colors` and `huecatch` (its sheet posting at once), each run as its own
// process, its peak resident size taken from wait4's rusage. The images (a photo-like picture as
// baseline and progressive JPEG, RGB, RGBA and 16-bit PNG) are made once per run, which takes a
// minute. Images go to Qt's own writers, without an application object; Qt writes no interlaced
// PNG, so the Adam7 ones (RGBA at 8 and 16 bits) are of one colour, written by hand.
//
// With VIVRA_BEFORE and HUECATCH_BEFORE naming other builds of the two programs (for example the
// main checkout's), the same runs are made with those too, as "before"; VIVRA_AFTER and
// HUECATCH_AFTER replace this build's (to compare builds of the same type).
#include "support/BenchSupport.h"

#include "platform/testing/HandWrittenPng.h"
#include "platform/testing/PhotoLike.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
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
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kSide = 8192;

const char* const kNames[] = {"baseline_jpeg", "progressive_jpeg", "rgb_png", "rgba_png", "rgb16_png", "adam7_rgba_png", "adam7_rgba16_png"};
const char* const kFiles[] = {"baseline.jpg", "progressive.jpg", "rgb.png", "rgba.png", "rgb16.png", "adam7.png", "adam7-16.png"};

// Made in a child of its own: a child's peak memory starts from what its parent's was when it
// was spawned, so this process never holds an image.
void makeImages(const QString& folder)
{
    QImage photo = platform::testing::photoLike(kSide, kSide);
    const auto save = [&](const QImage& image, const char* file, const char* format, bool progressive = false) {
        QImageWriter writer(folder + "/" + file, format);
        writer.setProgressiveScanWrite(progressive);
        // Qt takes a PNG's quality for its compression: left at its default there.
        if (QByteArray(format) == "jpeg")
            writer.setQuality(90);
        if (!writer.write(image))
            std::_Exit(1);
    };
    save(photo, kFiles[0], "jpeg");
    save(photo, kFiles[1], "jpeg", true);
    save(photo, kFiles[2], "png");
    {
        // Alpha from transparent at the top edge to opaque halfway down.
        QImage rgba = photo.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < kSide / 2; ++y) {
            uchar* line = rgba.scanLine(y);
            for (int x = 0; x < kSide; ++x)
                line[4 * x + 3] = uchar(255 * y / (kSide / 2));
        }
        save(rgba, kFiles[3], "png");
    }
    save(photo.convertToFormat(QImage::Format_RGBX64), kFiles[4], "png");
    photo = QImage();
    const auto write = [&](const QByteArray& bytes, const char* file) {
        QFile out(folder + "/" + file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            std::_Exit(1);
    };
    write(platform::testing::handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x90\x88\xdc", 4), 6, 8, true), kFiles[5]);
    write(platform::testing::handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x20\x90\x90\x88\x88\xdc\xdc", 8), 6, 16, true),
          kFiles[6]);
}

const QString& imageFolder()
{
    static const QString folder = [] {
        static QTemporaryDir root;
        bench::usePrivateFolders(root.path());
        qputenv("HUECATCH_TEST_OPENED_LINKS", (root.path() + "/opened-links.txt").toUtf8());
        qputenv("HUECATCH_TEST_POST_NAME", "Bench");
        const pid_t child = fork();
        if (child == 0) {
            makeImages(root.path());
            std::_Exit(0);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
        return root.path();
    }();
    return folder;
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
    const std::string path = (imageFolder() + "/" + kFiles[image]).toStdString();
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
    state.counters["file_MB"] = double(QFileInfo(QString::fromStdString(path)).size()) / (1 << 20);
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
    for (std::size_t image = 0; image < std::size(kNames); ++image) {
        for (const Program& program : programs) {
            benchmark::RegisterBenchmark((std::string(program.name) + "/" + kNames[image]).c_str(),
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
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
