/*
 * Starts the home-screen executable as a child process whose session bus is a MultiUserBus, and
 * waits until its State method answers. It then sends every control, wallpaper and relaunch method
 * as a caller of another user. Each call must fail with the access-denied error, the process must
 * keep running and the checked state keys must not change. A final SetLocked sent as the child's
 * own user must go through, which shows the refusals come from the caller check rather than from a
 * service that answers nothing.
 */
#include "platform/BusCaller.h"
#include "platform/HomeScreenService.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/MultiUserBus.h"
#include "platform/testing/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using platform::testing::MultiUserBus;
using platform::testing::waitUntil;

namespace {

const QString kDestination = QStringLiteral("--dest=") + platform::homescreen::kServiceName;
const QString kPath = QString::fromLatin1(platform::homescreen::kObjectPath);

// The stand-in on the test's bus that admits every user.
class StandIn {
public:
    // The connection is opened under a fixed name so the destructor can drop it by that name;
    // --plugins points at a directory made inside the sandbox.
    explicit StandIn(const MultiUserBus& bus)
        : m_bus(QDBusConnection::connectToBus(bus.address(), QStringLiteral("stand-in-test")))
    {
        const QString noPlugins = platform::testing::sandboxPath() + QStringLiteral("/no-plugins");
        QDir().mkpath(noPlugins);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Setting DBUS_SESSION_BUS_ADDRESS makes the test bus the child's session bus, so the
        // calls below reach it.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        m_process.setProcessEnvironment(environment);
        platform::testing::endWithThisProcess(m_process);
        m_process.start(QStringLiteral(HOMESCREEN_EXECUTABLE),
                        {QStringLiteral("--isolated"), QStringLiteral("--appearance"), QStringLiteral("light"),
                         QStringLiteral("--plugins"), noPlugins});
    }
    ~StandIn()
    {
        m_process.terminate();
        // Up to five seconds for a clean exit, then kill and wait without a limit.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-test"));
    }

    QVariantMap state()
    {
        const QDBusMessage call = QDBusMessage::createMethodCall(platform::homescreen::kServiceName, kPath,
                                                                 QStringLiteral("xy.halcyra.HomeScreen.Control"), QStringLiteral("State"));
        // A failed or timed-out call leaves the reply invalid and value() returns an empty map,
        // which the test reads as the child not answering yet.
        return QDBusReply<QVariantMap>(m_bus.call(call, QDBus::Block, 10000)).value();
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QDBusConnection m_bus;
    QProcess m_process;
};

} // namespace

// On a bus that admits other users, none of the stand-in's services does anything for them.
TEST(HomeScreenServices, CallersOfAnotherUserAreRefusedWithAnError)
{
    if (const QString why = MultiUserBus::cannotSwitchUser(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    MultiUserBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.why().toStdString();
    StandIn standIn(bus);
    ASSERT_TRUE(waitUntil([&] { return !standIn.state().isEmpty(); }, std::chrono::seconds(30)));
    const QVariantMap before = standIn.state();
    // Starting locked gives the refused SetLocked(false) a visible effect to check for.
    ASSERT_TRUE(before.value("locked").toBool());

    const QStringList calls[] = {
        {"xy.halcyra.HomeScreen.Control.SetLocked", "boolean:false"},
        {"xy.halcyra.HomeScreen.Control.SetState", "string:screenOn", "boolean:false"},
        {"xy.halcyra.HomeScreen.Control.SetAppearance", "string:dark"},
        {"xy.halcyra.HomeScreen.Control.State"},
        {"xy.halcyra.HomeScreen.Control.Grab"},
        {"xy.halcyra.HomeScreen.Control.GrabWallpaper"},
        {"xy.halcyra.HomeScreen.Control.OpenedUrls"},
        {"xy.halcyra.HomeScreen.Control.Quit"},
        {"xy.halcyra.HomeScreen.Wallpaper.ClearVideo"},
        {"xy.halcyra.HomeScreen.Wallpaper.SetImages", "string:light", "array:byte:137,80,78,71", "string:1234.Aurivane.Light",
         "int32:1", "double:0", "int32:3", "int32:1"},
        {"xy.halcyra.HomeScreen.Relaunch.Relaunch", "string:Aurivane", "uint32:2", "string:glowmesh://navigate/more"},
    };
    for (const QStringList& call : calls) {
        SCOPED_TRACE(call.join(' ').toStdString());
        // The last argument is true here and false below, which separates the other user from the
        // child's own user. A refusal must end in a nonzero exit code with the access-denied text
        // in the error output.
        const MultiUserBus::Call reply = bus.send(QStringList{kDestination, kPath} + call, true);
        EXPECT_NE(reply.exitCode, 0) << reply.out.toStdString();
        EXPECT_TRUE(reply.err.contains(platform::BusCaller::kAccessDenied)) << reply.err.toStdString();
    }
    ASSERT_TRUE(standIn.isRunning());
    const QVariantMap after = standIn.state();
    // An unchanged pid shows that no refused call replaced the process.
    for (const char* key : {"locked", "screenOn", "appearance", "openedUrls", "clearVideoCount", "pid"})
        EXPECT_EQ(after.value(key), before.value(key)) << key;

    // The same calls of the stand-in's own user go through.
    const MultiUserBus::Call own = bus.send({kDestination, kPath, "xy.halcyra.HomeScreen.Control.SetLocked", "boolean:false"}, false);
    EXPECT_EQ(own.exitCode, 0) << own.err.toStdString();
    // State is polled, since the new lock value need not show in the first read after the call
    // returns.
    EXPECT_TRUE(waitUntil([&] { return !standIn.state().value("locked").toBool(); }));
}
