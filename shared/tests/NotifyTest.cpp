#include "NotifyProbe.h"

#include "platform/MainQueue.h"
#include "platform/Notify.h"
#include "platform/SerialQueue.h"
#include "platform/testing/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

using platform::testing::waitUntil;

TEST(Notify, EveryPostReachesEveryRegistrationOfItsNameOnce)
{
    NotifyProbe first("test.alpha");
    NotifyProbe second("test.alpha");
    NotifyProbe other("test.beta");

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(platform::notify_post("test.alpha"), platform::kNotifyStatusOk);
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
    QDBusMessage signal = QDBusMessage::createSignal("/xy/halcyra/Notify", "xy.halcyra.Notify", "Posted");
    signal << QString("test.foreign");
    ASSERT_TRUE(foreign.send(signal));
    EXPECT_TRUE(waitUntil([&] { return probe.count() == 1; }));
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
    ASSERT_EQ(platform::notify_register_dispatch("test.cancel", &token, platform::NotifyQueue::main(),
                                                 [&](int got) { calls += got == token ? 1 : 100; }),
              platform::kNotifyStatusOk);
    NotifyProbe probe("test.cancel");
    platform::notify_post("test.cancel");
    ASSERT_TRUE(probe.flush());
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(platform::notify_cancel(token), platform::kNotifyStatusOk);
    EXPECT_EQ(platform::notify_cancel(token), platform::kNotifyStatusInvalidToken);
    platform::notify_post("test.cancel");
    ASSERT_TRUE(probe.flush());
    EXPECT_EQ(probe.count(), 2);
    EXPECT_EQ(calls, 1);
}

TEST(Notify, EmptyNameIsRefused)
{
    EXPECT_EQ(platform::notify_post(""), platform::kNotifyStatusInvalidName);
    EXPECT_EQ(platform::notify_register_dispatch("", platform::NotifyQueue::main(), [](int) {}), -1);
}

namespace {
int g_noBusWarnings = 0;
void countNoBusWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg && message.contains("no session bus"))
        ++g_noBusWarnings;
}

// Exits with 0 when both posts are delivered inside the process and the missing bus is reported once.
[[noreturn]] void postWithoutSessionBus()
{
    // An address where no bus listens (an unset one could make the bus library start a bus).
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + platform::testing::sandboxPath() + "/no-bus").toUtf8());
    qunsetenv("DBUS_STARTER_ADDRESS");
    qInstallMessageHandler(countNoBusWarnings);
    int calls = 0;
    platform::notify_register_dispatch("test.local", platform::NotifyQueue::main(), [&](int) { ++calls; });
    platform::notify_post("test.local");
    platform::notify_post("test.local");
    const bool delivered = waitUntil([&] { return calls == 2; });
    qInstallMessageHandler(nullptr);
    const bool connected = QDBusConnection::sessionBus().isConnected();
    std::fprintf(stderr, "calls %d, connected %d, warnings %d\n", calls, int(connected), g_noBusWarnings);
    std::fflush(stderr);
    std::_Exit(delivered && !connected && g_noBusWarnings == 1 ? 0 : 1);
}

} // namespace

TEST(Notify, WithoutSessionBusDeliveryStaysInProcess)
{
    // The bus is asked for once per process, and an earlier case in this one may have asked: the
    // case runs in a new process of this program, where the bus is first asked for above.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(postWithoutSessionBus(), ::testing::ExitedWithCode(0), "");
}
