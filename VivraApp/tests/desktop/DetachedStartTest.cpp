// A vivra started with a link outlives the process it was started as: whatever ends that process
// (a closed terminal, Ctrl+C, an opener that gives up) at whatever moment of the start, the window
// takes the link and stays. The process waits for the window a bounded time, and forks only while
// it has no other thread.
#include "DesktopSession.h"
#include "DetachedStart.h"
#include "platform/testing/PrivateDisplay.h"

#include "platform/testing/TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

using platform::testing::waitUntil;

namespace {

// The first child of pid, 0 while it has none.
pid_t firstChildOf(qint64 pid)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(children.readAll().split(' ').value(0).toLongLong());
}

// Whether pid's stderr is /dev/null: a detached window's once it has passed its status on.
bool letGoOfItsStreams(pid_t pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/2").arg(pid)) == QStringLiteral("/dev/null");
}

// Whether a preset titled name is saved and its id is in the preferences file. Read from the
// file itself: this process's cache of it cannot tell apart two writes of the same size within
// one tick of the file's clock.
bool savedAndChosen(const QString& name)
{
    loadUserPresets();
    for (const VivraPresetUserDefined& preset : VivraPresetUserDefined::allCases()) {
        if (preset.title() != name)
            continue;
        QFile preferences(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/xy.halcyra.aurivane.ini"));
        return preferences.open(QIODevice::ReadOnly) && preferences.readAll().contains(preset.rawValue().toUtf8());
    }
    return false;
}

QString createPresetLink(const QString& name)
{
    return QStringLiteral("glowmesh://create-preset/?name=%1&colors=ff0000,00ff00").arg(QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

// `vivra LINK` as a terminal runs it: the leader of a process group of its own, which the test
// can signal as a whole, as the terminal would.
void startCaller(QProcess& caller, const QString& link, const QProcessEnvironment& environment)
{
    caller.setProcessEnvironment(environment);
    caller.setChildProcessModifier([] {
        ::setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    caller.start(QStringLiteral(VIVRA_EXECUTABLE), {link});
}

void endTheRunningVivra()
{
    if (const qint64 pid = desktop::instancePid()) {
        ::kill(pid_t(pid), SIGTERM);
        EXPECT_TRUE(waitUntil([] { return !desktop::instanceRuns(); }, std::chrono::seconds(30)));
    }
}

// Ended on its own, or within 30 s.
bool ends(QProcess& process)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(30000);
}

// The window a case started is ended with it, whatever the case came to.
class DetachedStartTest : public ::testing::Test {
protected:
    void TearDown() override { endTheRunningVivra(); }
};

} // namespace

TEST_F(DetachedStartTest, TheWindowOutlivesItsCallerEndedAtAnyMomentOfTheStart)
{
    platform::testing::PrivateDisplay display;
    ASSERT_TRUE(display.start()) << display.error().toStdString();
    QProcessEnvironment onTheDisplay = desktop::environmentWithDisplay(display.name());
    onTheDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // And offscreen, as the other tests run it: what the window's libraries do with signals differs.
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const struct {
        const char* where;
        QProcessEnvironment environment;
    } places[] = {{"on the display", onTheDisplay}, {"offscreen", offscreen}};

    // Moments counted from the fork: before it, a signal ends vivra before it has started anything.
    // They are spread over the start on purpose; what is checked waits for its event.
    const int endings[] = {SIGHUP, SIGINT, SIGTERM};
    const int momentsMs[] = {0, 20, 50, 100, 250, 500};
    int round = 0;
    for (const auto& [where, environment] : places) {
        for (const int signal : endings) {
            for (const int momentMs : momentsMs) {
                // Every other round the whole process group, as a terminal signals it.
                const bool wholeGroup = round++ % 2 == 1;
                const QString name = QStringLiteral("%1 at %2 ms%3 %4").arg(QString::fromLatin1(sigabbrev_np(signal))).arg(momentMs)
                                         .arg(wholeGroup ? QStringLiteral(" to the group") : QString(), QString::fromLatin1(where));
                SCOPED_TRACE(name.toStdString());
                ASSERT_FALSE(desktop::instanceRuns());

                QProcess caller;
                startCaller(caller, createPresetLink(name), environment);
                ASSERT_TRUE(caller.waitForStarted()) << caller.errorString().toStdString();
                const qint64 callerPid = caller.processId();
                pid_t window = 0;
                ASSERT_TRUE(waitUntil([&] { return (window = firstChildOf(callerPid)) != 0; }, std::chrono::seconds(30)))
                    << caller.readAllStandardError().toStdString();
                platform::testing::spinEventLoop(std::chrono::milliseconds(momentMs));
                ::kill(wholeGroup ? -pid_t(callerPid) : pid_t(callerPid), signal);
                ASSERT_TRUE(ends(caller));
                const QString callerErrors = QString::fromUtf8(caller.readAllStandardError());

                EXPECT_TRUE(waitUntil([&] { return desktop::instancePid() == window; }, std::chrono::seconds(30)))
                    << "the window owns the application's name; the caller said: " << callerErrors.toStdString();
                EXPECT_TRUE(waitUntil([&] { return savedAndChosen(name); }, std::chrono::seconds(30)))
                    << "the preset is saved and chosen";
                // Its last word to the caller is written just before it lets go of its streams.
                EXPECT_TRUE(waitUntil([&] { return letGoOfItsStreams(window); }, std::chrono::seconds(30)))
                    << "the window passed its status on";
                EXPECT_EQ(::kill(window, 0), 0) << "the window still runs";
                EXPECT_EQ(::getsid(window), window) << "it leads a session of its own";
                endTheRunningVivra();
            }
        }
    }
}

// A window that does not take the link (short of memory, it may hang before it does) neither
// holds the caller for ever nor stays behind.
TEST_F(DetachedStartTest, TheCallerWaitsABoundedTimeAndSaysWhy)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIVRA_TEST_START_TIMEOUT_MS"), QStringLiteral("2000"));
    QProcess caller;
    startCaller(caller, createPresetLink(QStringLiteral("Stuck")), environment);
    ASSERT_TRUE(caller.waitForStarted()) << caller.errorString().toStdString();
    pid_t window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = firstChildOf(caller.processId())) != 0; }, std::chrono::seconds(30)));
    ::kill(window, SIGSTOP);

    ASSERT_TRUE(ends(caller));
    const QString errors = QString::fromUtf8(caller.readAllStandardError());
    EXPECT_EQ(caller.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(caller.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("vivra: the new window had not taken the link after 2 s; it was ended")))
        << errors.toStdString();
    // Ended and reaped by the caller: its process id is free.
    EXPECT_NE(::kill(window, 0), 0);
    EXPECT_FALSE(desktop::instanceRuns());
    if (::kill(window, 0) == 0) {
        ::kill(window, SIGKILL);
        ::kill(window, SIGCONT);
    }
}

// The fork copies only the thread that calls it: one amid others would leave the child with their
// locks held. It is refused, and the process goes on where it is.
TEST_F(DetachedStartTest, DoesNotForkWhileAnotherThreadRuns)
{
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    std::thread other([&] {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return done; });
    });
    const pid_t self = ::getpid();
    const std::optional<int> status = DetachedStart::detach();
    if (::getpid() != self)
        ::_exit(0); // a child forked despite the thread: its parent's status fails the test
    EXPECT_EQ(status, std::nullopt);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    released.notify_one();
    other.join();
}
