/*
 * Starts a private session dbus-daemon on an abstract socket and sends messages to it with
 * dbus-send, either as this user or from a child that switches to the other user. The constructor
 * writes a bus configuration into the sandbox folder, starts the daemon and takes its address from
 * the first line of its standard output. Any failure on the way leaves a reason in m_why. send
 * runs one dbus-send per call and returns its exit code, output and error text, and
 * cannotSwitchUser gives a reason to skip when the process is not root.
 */
#include "platform/testing/MultiUserBus.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform::testing {

namespace {

// The child's exit code when it could not become the other user.
constexpr int kCannotSwitch = 125;

} // namespace

MultiUserBus::MultiUserBus()
{
    // An abstract socket: a caller of another user could not reach a file in the test's own
    // folder.
    const QString name = QStringLiteral("vivra-test-bus-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // This relies on the per-case sandbox: with VIVRA_TEST_SANDBOX unset the path would be
    // /multi-user-bus.conf.
    m_configPath = sandboxPath() + QStringLiteral("/multi-user-bus.conf");
    QFile config(m_configPath);
    if (!config.open(QIODevice::WriteOnly)) {
        m_why = QStringLiteral("cannot write the bus configuration");
        return;
    }
    config.write(QStringLiteral(
                     "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig>\n"
                     "  <type>session</type>\n"
                     "  <listen>unix:abstract=%1</listen>\n"
                     "  <auth>EXTERNAL</auth>\n"
                     "  <policy context=\"default\">\n"
                     "    <allow user=\"*\"/>\n"
                     "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                     "    <allow eavesdrop=\"true\"/>\n"
                     "    <allow own=\"*\"/>\n"
                     "  </policy>\n"
                     "</busconfig>\n")
                     .arg(name)
                     .toUtf8());
    config.close();
    // This must come before start, because the modifier runs in the forked child and makes the
    // daemon get SIGTERM when this process dies.
    endWithThisProcess(m_daemon);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + m_configPath, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000)) {
        m_why = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    // The daemon prints its address once it listens.
    QByteArray out;
    // Polls for up to 20 s until a whole line has arrived or the daemon has exited, processing
    // events meanwhile.
    waitUntil([&] {
        out += m_daemon.readAllStandardOutput();
        return out.contains('\n') || m_daemon.state() == QProcess::NotRunning;
    }, std::chrono::seconds(20));
    // Only the first line counts. A daemon that died before printing leaves this empty, and its
    // standard error becomes the reason.
    m_address = QString::fromUtf8(out).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (m_address.isEmpty())
        m_why = QStringLiteral("dbus-daemon gave no address: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError());
}

MultiUserBus::~MultiUserBus()
{
    endProcess(m_daemon);
}

QString MultiUserBus::cannotSwitchUser()
{
    // Changing the uid and gid in the child needs root. An empty result means the test may call as
    // the other user.
    if (::geteuid() != 0)
        return QStringLiteral("this test runs as an ordinary user and cannot call as user %1").arg(kOtherUserId);
    return {};
}

MultiUserBus::Call MultiUserBus::send(const QStringList& arguments, bool asOtherUser) const
{
    QProcess process;
    // Runs in the child before exec. Groups are dropped before the gid, and the gid before the
    // uid, because after setuid the process can no longer change its gid.
    process.setChildProcessModifier([asOtherUser] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (asOtherUser && (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUserId) != 0 || ::setuid(kOtherUserId) != 0))
            ::_exit(kCannotSwitch);
    });
    process.start(QStringLiteral("dbus-send"), QStringList{QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply")} + arguments);
    Call call;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        call.err = QStringLiteral("dbus-send did not finish");
        return call;
    }
    // A crash or kill gives -1, so it can never be mistaken for kCannotSwitch.
    call.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    call.out = QString::fromUtf8(process.readAllStandardOutput());
    call.err = QString::fromUtf8(process.readAllStandardError());
    // Exit 125 with no error text comes from the modifier's _exit rather than from dbus-send, so
    // the reason is filled in here.
    if (call.exitCode == kCannotSwitch && call.err.isEmpty())
        call.err = QStringLiteral("could not switch to user %1").arg(kOtherUserId);
    return call;
}

} // namespace platform::testing
