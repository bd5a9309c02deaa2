// CPU of the home-screen stand-in with the wallpaper library, offscreen, phone size, default
// preferences: while the wallpaper animates and while it is paused (screen off). Each case runs
// the stand-in for 10 seconds and reads its user and system time from /proc/PID/stat.
// Needs a session bus; without one it re-runs itself under dbus-run-session.
#include <platform/HomeScreenService.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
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

QDBusMessage control(const char* method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(platform::homescreen::kServiceName),
                                                          QString::fromLatin1(platform::homescreen::kObjectPath),
                                                          QStringLiteral("xy.halcyra.HomeScreen.Control"), QString::fromLatin1(method));
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

void sleepFor(double seconds)
{
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

void runStandIn(benchmark::State& state, const char* pauseCause)
{
    QTemporaryDir sandbox;
    for (const char* sub : {"home", "config", "data", "cache"})
        QDir(sandbox.path()).mkpath(QString::fromLatin1(sub));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), sandbox.path() + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), sandbox.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), sandbox.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess standIn;
    standIn.setProcessEnvironment(environment);
    standIn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    standIn.start(QStringLiteral(HOMESCREEN_EXECUTABLE),
                  {QStringLiteral("--isolated"), QStringLiteral("--unlocked"), QStringLiteral("--appearance"), QStringLiteral("light")});
    if (!standIn.waitForStarted(5000)) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    for (int i = 0; i < 100 && control("State").type() != QDBusMessage::ReplyMessage; ++i)
        sleepFor(0.1);
    if (pauseCause)
        control("SetState", {QString::fromLatin1(pauseCause), std::strcmp(pauseCause, "screenOn") != 0});
    sleepFor(2.0); // start-up and the first cross-fade are not what is measured

    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSecondsOf(standIn.processId());
        const auto start = std::chrono::steady_clock::now();
        sleepFor(kMeasureSeconds);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = cpuSecondsOf(standIn.processId()) - before;
        state.SetIterationTime(elapsed);
        state.counters["cpu_percent"] = 100.0 * cpu / elapsed;
    }
    control("Quit");
    if (!standIn.waitForFinished(5000))
        standIn.kill();
}

void BM_HomeScreenAnimating(benchmark::State& state)
{
    runStandIn(state, nullptr);
}

void BM_HomeScreenPausedScreenOff(benchmark::State& state)
{
    runStandIn(state, "screenOn");
}

// Paused with the display on: the frame clock keeps ticking, the gradient draws nothing.
void BM_HomeScreenPausedCallScreen(benchmark::State& state)
{
    runStandIn(state, "callScreen");
}

BENCHMARK(BM_HomeScreenAnimating)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_HomeScreenPausedScreenOff)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_HomeScreenPausedCallScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && !qEnvironmentVariableIsSet("HOMESCREEN_BENCH_UNDER_BUS")) {
        setenv("HOMESCREEN_BENCH_UNDER_BUS", "1", 1);
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("dbus-run-session", args.data());
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
