// CPU of the home-screen stand-in with the wallpaper library, offscreen, default preferences, at
// phone (390x844), pad (820x1180) and desktop (1920x1080) size: while the wallpaper animates and
// while it is paused (screen off, call screen). Each case runs the stand-in for 10 seconds and
// reads its user and system time from /proc/PID/stat, in % of one core. The kernel's own totals
// (GLOWMESH_KERNEL_STATS, a file the stand-in's kernel keeps them in) give the wallpaper's frames
// per second and the kernel's time, in % of one core and as a share of the process's CPU.
// Needs a session bus; without one it re-runs itself under dbus-run-session.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "platform/testing/ChildProcess.h"
#include "support/BenchSupport.h"
#include "support/HomeScreenControl.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr double kMeasureSeconds = 10.0;

// utime + stime in seconds.
double cpuSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold spaces and ends at the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// frames, pixels, busy ns, as the kernel keeps them; zeros until its first frame.
std::array<std::uint64_t, 3> kernelStatsIn(const QString& path)
{
    std::array<std::uint64_t, 3> totals{};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.read(reinterpret_cast<char*>(totals.data()), sizeof(totals)) != sizeof(totals))
        totals = {};
    return totals;
}

void sleepFor(double seconds)
{
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

enum class Screen { phone, pad, desktop };

QStringList screenArguments(Screen screen)
{
    switch (screen) {
    case Screen::pad: return {QStringLiteral("--mode"), QStringLiteral("pad")};
    case Screen::desktop: return {QStringLiteral("--size"), QStringLiteral("1920x1080")};
    case Screen::phone: break;
    }
    return {QStringLiteral("--mode"), QStringLiteral("phone")};
}

void runStandIn(benchmark::State& state, Screen screen, const char* pauseCause)
{
    QTemporaryDir sandbox;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    bench::usePrivateFolders(sandbox.path(), environment);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString statsPath = sandbox.path() + QStringLiteral("/kernel-stats");
    environment.insert(QStringLiteral("GLOWMESH_KERNEL_STATS"), statsPath);

    QProcess standIn;
    standIn.setProcessEnvironment(environment);
    platform::testing::endWithThisProcess(standIn);
    standIn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    standIn.start(QStringLiteral(HOMESCREEN_EXECUTABLE),
                  QStringList{QStringLiteral("--isolated"), QStringLiteral("--unlocked"), QStringLiteral("--appearance"),
                              QStringLiteral("light")} +
                      screenArguments(screen));
    if (!standIn.waitForStarted(5000)) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    for (int i = 0; i < 100 && bench::controlHomeScreen("State").type() != QDBusMessage::ReplyMessage; ++i)
        sleepFor(0.1);
    if (pauseCause)
        bench::controlHomeScreen("SetState", {QString::fromLatin1(pauseCause), std::strcmp(pauseCause, "screenOn") != 0});
    // Start-up and the first cross-fade are not what is measured. A pause takes hold once that
    // cross-fade has run to its end, which takes longer on a busy machine: wait until no frame comes.
    sleepFor(2.0);
    if (pauseCause) {
        std::array<std::uint64_t, 3> last = kernelStatsIn(statsPath);
        for (int i = 0; i < 40; ++i) {
            sleepFor(0.5);
            const std::array<std::uint64_t, 3> now = kernelStatsIn(statsPath);
            if (now[0] == last[0])
                break;
            last = now;
        }
    }

    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSecondsOf(standIn.processId());
        const std::array<std::uint64_t, 3> kernelBefore = kernelStatsIn(statsPath);
        const auto start = std::chrono::steady_clock::now();
        sleepFor(kMeasureSeconds);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = cpuSecondsOf(standIn.processId()) - before;
        const std::array<std::uint64_t, 3> kernelAfter = kernelStatsIn(statsPath);
        const double kernelSeconds = double(kernelAfter[2] - kernelBefore[2]) * 1e-9;
        state.SetIterationTime(elapsed);
        state.counters["cpu_percent"] = 100.0 * cpu / elapsed;
        state.counters["fps"] = double(kernelAfter[0] - kernelBefore[0]) / elapsed;
        state.counters["kernel_percent"] = 100.0 * kernelSeconds / elapsed;
        state.counters["kernel_share"] = cpu > 0 ? 100.0 * kernelSeconds / cpu : 0.0;
    }
    bench::controlHomeScreen("Quit");
    if (!standIn.waitForFinished(5000))
        standIn.kill();
}

const bool kRegistered = [] {
    const struct {
        Screen screen;
        const char* name;
    } screens[] = {{Screen::phone, "phone"}, {Screen::pad, "pad"}, {Screen::desktop, "desktop"}};
    // Paused with the display on (call screen): the frame clock keeps ticking, the gradient draws nothing.
    const struct {
        const char* pauseCause;
        const char* name;
    } states[] = {{nullptr, "Animating"}, {"screenOn", "PausedScreenOff"}, {"callScreen", "PausedCallScreen"}};
    for (const auto& screen : screens)
        for (const auto& s : states) {
            const std::string name = std::string("BM_HomeScreen") + s.name + "/" + screen.name;
            benchmark::RegisterBenchmark(name.c_str(), runStandIn, screen.screen, s.pauseCause)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
        }
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    bench::runUnderPrivateBusIfNone(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
