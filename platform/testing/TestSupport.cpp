/*
 * Helpers for tests that wait on the Qt event loop, plus the sandbox and build folders. Each wait
 * processes events for up to 5 ms and sleeps 0.5 ms per pass until a condition holds or a deadline
 * passes.
 */
#include "platform/testing/TestSupport.h"

#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <memory>

namespace platform::testing {

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!predicate()) {
        // The predicate is checked once more on expiry, so a condition met during the last pass
        // still counts.
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

void spinEventLoop(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

bool drainMainQueue(std::chrono::milliseconds timeout)
{
    // The flag is shared so it outlives this call when the queued task runs after the timeout.
    auto reached = std::make_shared<bool>(false);
    mainAsync([reached] { *reached = true; });
    return waitUntil([&] { return *reached; }, timeout);
}

QString sandboxPath()
{
    return qEnvironmentVariable("VIVRA_TEST_SANDBOX");
}

QString buildBinaryDir()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace platform::testing
