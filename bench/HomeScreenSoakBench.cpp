// The soak: the home-screen stand-in with the wallpaper library animates for two minutes (offscreen,
// phone size) while its preset changes every 100 ms, alternating between built-in presets and user
// presets whose files are rewritten and reloaded as it goes. Its resident memory, threads and open
// descriptors are read from /proc at the start (after a warm-up), every 10 s and at the end; they
// must stay flat. Needs a session bus; without one it re-runs itself under dbus-run-session.
// SOAK_SECONDS overrides the length.
#include "shared/ARVUserDefaults.h"
#include "shared/PreferenceKeys.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <platform/HomeScreenService.h>
#include <platform/Notify.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "platform/testing/ChildProcess.h"
#include "support/BenchSupport.h"
#include "support/HomeScreenControl.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

struct Sample {
    double seconds = 0;
    long rssKiB = 0;
    long threads = 0;
    long descriptors = 0;
};

Sample sampleOf(qint64 pid, double seconds)
{
    Sample sample;
    sample.seconds = seconds;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                sample.rssKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
            else if (line.startsWith("Threads:"))
                sample.threads = line.mid(8).trimmed().toLong();
        }
    }
    sample.descriptors = long(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    return sample;
}

void BM_HomeScreenSoak(benchmark::State& state)
{
    const double soakSeconds = qEnvironmentVariableIsSet("SOAK_SECONDS") ? qEnvironmentVariable("SOAK_SECONDS").toDouble() : 120.0;
    const QStringList builtIn{QStringLiteral("ocean"), QStringLiteral("sunset"), QStringLiteral("neon"), QStringLiteral("appleIntelligence")};
    // User presets: written once, then rewritten in turn while the stand-in runs.
    for (int i = 0; i < 8; ++i)
        VivraPresetUserDefined(QStringLiteral("soak%1").arg(i), QStringLiteral("Soak %1").arg(i),
                               {{i / 8.0, 0.2, 0.8, 1}, {0.9, i / 8.0, 0.1, 1}, {0.1, 0.9, i / 8.0, 1}})
            .saveUserPreset();

    QProcess standIn;
    standIn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    platform::testing::endWithThisProcess(standIn);
    standIn.start(QStringLiteral(HOMESCREEN_EXECUTABLE),
                  {QStringLiteral("--isolated"), QStringLiteral("--unlocked"), QStringLiteral("--appearance"), QStringLiteral("light")});
    if (!standIn.waitForStarted(5000)) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    for (int i = 0; i < 100 && bench::controlHomeScreen("State").type() != QDBusMessage::ReplyMessage; ++i)
        QThread::msleep(100);

    std::vector<Sample> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        int step = 0;
        double nextSample = 10.0;
        // A warm-up of 10 s of switching before the first sample: caches, pools and the first
        // cross-fades reach their size.
        while (elapsed() < soakSeconds + 10.0) {
            const int turn = step++;
            if (turn % 2 == 0) {
                PreferenceKeys::preset.light.setValue(builtIn[(turn / 2) % builtIn.size()]);
            } else {
                const int user = (turn / 2) % 8;
                VivraPresetUserDefined(QStringLiteral("soak%1").arg(user), QStringLiteral("Soak %1").arg(user),
                                       {{0.1 * (turn % 10), 0.5, 0.5, 1}, {0.3, 0.1 * (turn % 7), 0.9, 1}})
                    .saveUserPreset();
                platform::notify_post(PresetManager::kReloadPresetsNotification);
                PreferenceKeys::preset.light.setValue(QStringLiteral("soak%1").arg(user));
            }
            if (elapsed() >= nextSample) {
                samples.push_back(sampleOf(standIn.processId(), elapsed() - 10.0));
                std::fprintf(stderr, "soak: %6.1f s  rss %7ld KiB  threads %3ld  fds %3ld\n", samples.back().seconds,
                             samples.back().rssKiB, samples.back().threads, samples.back().descriptors);
                nextSample += 10.0;
            }
            QCoreApplication::processEvents();
            QThread::msleep(100);
        }
        state.SetIterationTime(elapsed());
    }
    if (standIn.state() != QProcess::Running) {
        state.SkipWithError("the stand-in ended during the soak");
        return;
    }
    bench::controlHomeScreen("Quit");
    if (!standIn.waitForFinished(5000))
        standIn.kill();
    if (samples.size() < 2) {
        state.SkipWithError("too short to sample");
        return;
    }
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    state.counters["switches"] = double(int((soakSeconds + 10.0) / 0.1));
    state.counters["rss_start_MiB"] = first.rssKiB / 1024.0;
    state.counters["rss_end_MiB"] = last.rssKiB / 1024.0;
    state.counters["threads_start"] = double(first.threads);
    state.counters["threads_end"] = double(last.threads);
    state.counters["fds_start"] = double(first.descriptors);
    state.counters["fds_end"] = double(last.descriptors);
}

BENCHMARK(BM_HomeScreenSoak)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    bench::runUnderPrivateBusIfNone(argc, argv);
    // The soak and the stand-in share a private HOME and XDG folders: the preferences and preset
    // files they exchange are never the user's.
    QTemporaryDir sandbox;
    bench::usePrivateFolders(sandbox.path());
    qputenv("VIVRA_TEST_SANDBOX", sandbox.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
