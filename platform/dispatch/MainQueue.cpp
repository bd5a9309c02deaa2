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

    // False when the block was dropped: the application it was meant for has gone.
    bool post(std::function<void()> fn)
    {
        std::lock_guard guard(m_blocksLock);
        if (m_applicationGone)
            return false; // fn, and what it holds, goes when the caller's copy does
        const bool wake = m_blocks.empty();
        m_blocks.push_back(std::move(fn));
        if (wake)
            wakeMainThread();
        return true;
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

    // On the main thread, as an application is made and as it is destroyed.
    void applicationStarted(QCoreApplication* application)
    {
        std::lock_guard guard(m_blocksLock);
        m_application = application;
        m_applicationGone = false;
        if (!m_blocks.empty())
            wakeMainThread();
    }

    void applicationEnding()
    {
        std::deque<std::function<void()>> dropped; // let go of after the lock
        std::lock_guard guard(m_blocksLock);
        m_application = nullptr;
        m_applicationGone = true;
        dropped.swap(m_blocks);
    }

private:
    // With m_blocksLock held: the application cannot start being destroyed while we post to it,
    // since its destruction first clears m_application under the same lock.
    void wakeMainThread()
    {
        if (!m_application)
            return; // woken when the application is made
        // Captures nothing: the main thread reaches the queue through instance(), whose one-time
        // initialisation the thread sanitizer sees, not through state handed over by Qt.
        QMetaObject::invokeMethod(m_application, [] { instance().drain(); }, Qt::QueuedConnection);
    }

    std::mutex m_blocksLock; // guards m_blocks, m_application and m_applicationGone
    std::deque<std::function<void()>> m_blocks;
    // The application the blocks run in, as the main thread last made it known: read by posting
    // workers, which must never ask QCoreApplication::instance() while the main thread destroys it.
    QCoreApplication* m_application = nullptr;
    // Between an application's destruction and the next one: a block posted then belongs to an
    // application that is no more, and is dropped rather than run by a later one.
    bool m_applicationGone = false;
};

void applicationEnding()
{
    MainQueue::instance().applicationEnding();
}

// Runs in every application's constructor, on the main thread.
void applicationStarted()
{
    MainQueue::instance().applicationStarted(QCoreApplication::instance());
    // Post routines run first thing in the application's destructor, and once each.
    qAddPostRoutine(applicationEnding);
}
Q_COREAPP_STARTUP_FUNCTION(applicationStarted)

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
    const bool posted = MainQueue::instance().post([&] {
        fn();
        done.set_value();
    });
    // A dropped block never runs: nothing to wait for.
    if (posted)
        done.get_future().wait();
}

} // namespace platform
