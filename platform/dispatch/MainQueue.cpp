#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// Blocks go through our own locked list rather than only through Qt's event queue, so that the
// hand-off is visible to the thread sanitizer and blocks keep their order even when posted before
// the application exists.
class MainQueue {
public:
    // Never destroyed: workers of detached serial queues may still post while the process exits.
    static MainQueue& instance()
    {
        static MainQueue* const queue = new MainQueue;
        return *queue;
    }

    void post(std::function<void()> fn)
    {
        bool wake = false;
        {
            std::lock_guard guard(m_blocksLock);
            wake = m_blocks.empty();
            m_blocks.push_back(std::move(fn));
        }
        if (wake)
            wakeMainThread();
    }

    void drain()
    {
        std::deque<std::function<void()>> blocks;
        {
            std::lock_guard guard(m_blocksLock);
            blocks.swap(m_blocks);
        }
        for (auto& block : blocks)
            block();
    }

private:
    void wakeMainThread()
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return; // drained once an application exists and someone posts again
        // Captures nothing: the main thread reaches the queue through instance(), whose one-time
        // initialisation the thread sanitizer sees, not through state handed over by Qt.
        QMetaObject::invokeMethod(app, [] { instance().drain(); }, Qt::QueuedConnection);
    }

    std::mutex m_blocksLock; // guards m_blocks
    std::deque<std::function<void()>> m_blocks;
};

// The thread that loads this library, before main() or on the main thread: the main thread while no
// application exists. Taking the first thread that asks instead would let a worker that asks after
// the application has gone run main-thread work on itself.
const std::thread::id g_loadingThread = std::this_thread::get_id();

} // namespace

bool isMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == g_loadingThread;
}

void mainAsync(std::function<void()> fn)
{
    MainQueue::instance().post(std::move(fn));
}

void mainSync(const std::function<void()>& fn)
{
    if (isMainThread()) {
        fn();
        return;
    }
    std::promise<void> done;
    MainQueue::instance().post([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace platform
