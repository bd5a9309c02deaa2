#include "platform/HeldLogMessages.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

namespace {

QStringList g_written;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_written.append(message);
}

// The messages the handler below the held ones writes, for one case.
class Written {
public:
    Written()
        : m_previous(qInstallMessageHandler(recordMessage))
    {
        g_written.clear();
    }
    ~Written() { qInstallMessageHandler(m_previous); }
    Written(const Written&) = delete;
    Written& operator=(const Written&) = delete;

private:
    QtMessageHandler m_previous;
};

} // namespace

// Messages from any thread wait until they are written out, in their order, and later ones pass
// at once; after the holder ends the handler before it is back.
TEST(HeldLogMessages, KeepsMessagesUntilWrittenOut)
{
    const Written written;
    {
        platform::HeldLogMessages held;
        qWarning("first");
        std::thread([] { qInfo("second, from another thread"); }).join();
        EXPECT_TRUE(g_written.isEmpty());
        held.writeHeld();
        EXPECT_EQ(g_written, QStringList({"first", "second, from another thread"}));
        qWarning("third");
        EXPECT_EQ(g_written.size(), 3);
    }
    {
        const platform::HeldLogMessages held;
        qWarning("kept until the end");
    }
    EXPECT_EQ(g_written.last(), "kept until the end");
    qWarning("after");
    EXPECT_EQ(g_written.last(), "after");
}

// A fatal message ends the process: what was kept is written before it, not lost with it.
TEST(HeldLogMessagesDeathTest, FatalMessageIsWrittenAfterWhatWasKept)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::HeldLogMessages held;
            qWarning("kept before the end");
            qFatal("the end");
        },
        "kept before the end(.|\n)*the end");
}
