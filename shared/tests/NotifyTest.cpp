/*
 * Tests the notify layer. Each post must reach every registration of its name exactly once, and a
 * bus signal sent by another connection must count as a post. Handlers must run on the queue they
 * were registered with, and a cancelled token must hear nothing more and be refused on a second
 * cancel. Empty names are refused. With no session bus, delivery must still work within the
 * process, with a single warning.
 */
#include "platform/testing/NotifyProbe.h"

#include "platform/MainQueue.h"
#include "platform/Notify.h"
#include "platform/SerialQueue.h"
#include "platform/testing/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::testing::waitUntil;

TEST(Notify, EveryPostReachesEveryRegistrationOfItsNameOnce)
{
    NotifyProbe first("test.alpha");
    NotifyProbe second("test.alpha");
    NotifyProbe other("test.beta");

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(platform::notify_post("test.alpha"), platform::kNotifyStatusOk);
    // second shares first's name and is not flushed on its own; the checks expect its three posts
    // to be in by the time first's flush returns.
    ASSERT_TRUE(first.flush());
    ASSERT_TRUE(other.flush());

    EXPECT_EQ(first.count(), 3);
    EXPECT_EQ(second.count(), 3);
    EXPECT_EQ(other.count(), 0);
}

TEST(Notify, PostTravelsAsTheBusSignalOthersListenFor)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    // A foreign sender (its own connection) posting the documented signal reaches us.
    QDBusConnection foreign = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "foreign-poster");
    NotifyProbe probe("test.foreign");
    // The object path, interface and member name the signal the notify layer listens for, and the
    // single string argument carries the notification name.
    QDBusMessage signal = QDBusMessage::createSignal("/xy/halcyra/Notify", "xy.halcyra.Notify", "Posted");
    signal << QString("test.foreign");
    ASSERT_TRUE(foreign.send(signal));
    // A signal from another connection arrives asynchronously, so the test waits for the count
    // instead of checking it at once.
    EXPECT_TRUE(waitUntil([&] { return probe.count() == 1; }));
    // Drops the named connection so that a later case can open one under the same name.
    QDBusConnection::disconnectFromBus("foreign-poster");
}

TEST(Notify, HandlersRunOnTheirQueue)
{
    platform::SerialQueue queue("test.notify");
    std::atomic<int> onQueue{0};
    std::atomic<int> offQueue{0};
    bool mainRanOnMain = false;
    const int serialToken = platform::notify_register_dispatch("test.queues", queue, [&](int) {
        (queue.isCurrent() ? onQueue : offQueue)++;
    });
    const int mainToken = platform::notify_register_dispatch("test.queues", platform::NotifyQueue::main(),
                                                             [&](int) { mainRanOnMain = platform::isMainThread(); });
    ASSERT_GT(serialToken, 0);
    ASSERT_GT(mainToken, 0);

    // Posting from another thread is allowed.
    std::thread poster([] { platform::notify_post("test.queues"); });
    poster.join();

    EXPECT_TRUE(waitUntil([&] { return onQueue.load() == 1 && mainRanOnMain; }));
    EXPECT_EQ(offQueue.load(), 0);
    platform::notify_cancel(serialToken);
    platform::notify_cancel(mainToken);
}

TEST(Notify, CancelledRegistrationHearsNothingMore)
{
    int calls = 0;
    int token = 0;
    // This overload fills token and returns a status. The handler adds 1 only when it receives its
    // own token and 100 otherwise, so a wrong token shows up as a large count.
    ASSERT_EQ(platform::notify_register_dispatch("test.cancel", &token, platform::NotifyQueue::main(),
                                                 [&](int got) { calls += got == token ? 1 : 100; }),
              platform::kNotifyStatusOk);
    NotifyProbe probe("test.cancel");
    platform::notify_post("test.cancel");
    ASSERT_TRUE(probe.flush());
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(platform::notify_cancel(token), platform::kNotifyStatusOk);
    // A second cancel of the same token is reported as an invalid token rather than silently
    // ignored.
    EXPECT_EQ(platform::notify_cancel(token), platform::kNotifyStatusInvalidToken);
    platform::notify_post("test.cancel");
    ASSERT_TRUE(probe.flush());
    // The probe heard both posts, so the second post was delivered, yet calls stays at 1 after the
    // cancel.
    EXPECT_EQ(probe.count(), 2);
    EXPECT_EQ(calls, 1);
}

TEST(Notify, EmptyNameIsRefused)
{
    EXPECT_EQ(platform::notify_post(""), platform::kNotifyStatusInvalidName);
    // The overload that takes only a handler reports failure by returning -1 as the token.
    EXPECT_EQ(platform::notify_register_dispatch("", platform::NotifyQueue::main(), [](int) {}), -1);
}

namespace {
// Counts warnings that mention a missing session bus; the case below expects exactly one across a
// registration and two posts.
int g_noBusWarnings = 0;
void countNoBusWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg && message.contains("no session bus"))
        ++g_noBusWarnings;
}

// Set in the process that runs the case below for real.
constexpr const char* kNoBusProcess = "VIVRA_TEST_NO_BUS_PROCESS";

} // namespace

TEST(Notify, WithoutSessionBusDeliveryStaysInProcess)
{
    // The bus is asked for once per process, and an earlier case in this one may have asked: the
    // case runs again in a new process of this program, where the bus is first asked for below.
    if (!qEnvironmentVariableIsSet(kNoBusProcess)) {
        // The child process runs only this case, picked by a gtest_filter built from the current
        // suite and test name. It has the marker variable set, so it takes the branch below. Its
        // merged output is printed if it fails.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kNoBusProcess, "1");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                                   .arg(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name(),
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        process.start(QCoreApplication::applicationFilePath(), {filter});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
        return;
    }
    // An address where no bus listens (an unset one could make the bus library start a bus).
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + platform::testing::sandboxPath() + "/no-bus").toUtf8());
    qunsetenv("DBUS_STARTER_ADDRESS");
    // The handler is installed before the bus is first asked for, so that its warning is counted;
    // the previous handler is restored afterwards.
    const QtMessageHandler previous = qInstallMessageHandler(countNoBusWarnings);
    int calls = 0;
    platform::notify_register_dispatch("test.local", platform::NotifyQueue::main(), [&](int) { ++calls; });
    platform::notify_post("test.local");
    platform::notify_post("test.local");
    EXPECT_TRUE(waitUntil([&] { return calls == 2; }));
    qInstallMessageHandler(previous);
    EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
    // One warning across a registration and two posts means the missing bus is reported once, not
    // on every call.
    EXPECT_EQ(g_noBusWarnings, 1);
}
