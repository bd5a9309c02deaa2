// The two command-line actions of `vivra`, each run as its own process from start-up to exit, so
// the figure is what a script or a shortcut waits for. The 4K images are made once per process.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

struct Sandbox {
    QTemporaryDir root;
    QString png;
    QString jpeg;
};

// A private HOME, XDG folders and presets root for every child, and a 3840 × 2160 photo-like image
// (soft colour fields with grain) as PNG and JPEG.
Sandbox& sandbox()
{
    static Sandbox* made = [] {
        auto* s = new Sandbox;
        const QString root = s->root.path();
        bench::usePrivateFolders(root);

        QImage image(3840, 2160, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, image.width(), image.height());
        gradient.setColorAt(0.0, QColor(0x1a, 0x2b, 0x6c));
        gradient.setColorAt(0.4, QColor(0xe0, 0x5a, 0x8c));
        gradient.setColorAt(0.7, QColor(0xff, 0xc8, 0x57));
        gradient.setColorAt(1.0, QColor(0x2e, 0x9e, 0x8f));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = static_cast<int>(random.bounded(9)) - 4;
                const QRgb p = line[x];
                line[x] = qRgb(qBound(0, qRed(p) + grain, 255), qBound(0, qGreen(p) + grain, 255), qBound(0, qBlue(p) + grain, 255));
            }
        }
        s->png = root + "/photo-4k.png";
        s->jpeg = root + "/photo-4k.jpg";
        image.save(s->png, "PNG");
        image.save(s->jpeg, "JPEG", 90);
        return s;
    }();
    return *made;
}

void runVivra(benchmark::State& state, const QStringList& arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(VIVRA_EXECUTABLE), arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError(("vivra failed: " + process.readAllStandardError()).constData());
            return;
        }
        benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
}

void BM_CreatePreset(benchmark::State& state)
{
    sandbox();
    runVivra(state, {"create-preset", "--color-string", "1a2b6c,e05a8c,ffc857,2e9e8f", "--preset-name", "Bench",
                     "--replace-existing", "--apply-to-light-mode"});
}

void BM_DominantColorsPng(benchmark::State& state)
{
    runVivra(state, {"dominant-colors", sandbox().png});
}

void BM_DominantColorsJpeg(benchmark::State& state)
{
    runVivra(state, {"dominant-colors", sandbox().jpeg, "--sorted"});
}

} // namespace

BENCHMARK(BM_CreatePreset)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DominantColorsPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DominantColorsJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    // Drawing the images needs fonts or a display nowhere; offscreen is enough.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
