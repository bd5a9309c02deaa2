/*
 * Holds two flags, isAboutToDo and isReadyToDo, in one object shared by the whole process. Each
 * write emits a change signal and restarts a cancel timer. When that timer fires, both flags are
 * written false. A process cache reset stops the timer and clears the state.
 */
#include "VivraApp/AboutToDo.h"

#include "platform/ProcessCached.h"

AboutToDo& AboutToDo::shared()
{
    static AboutToDo* instance = [] {
        auto* created = new AboutToDo; // kept for the life of the process
        // A reset clears the same object rather than replacing it, so references taken from
        // shared() stay valid.
        platform::registerProcessCacheReset([created] { created->startAfresh(); });
        return created;
    }();
    return *instance;
}

void AboutToDo::startAfresh()
{
    m_cancelTimer->stop();
    m_state = State{};
}

AboutToDo::AboutToDo(std::unique_ptr<platform::ThrottleTimer> cancelTimer, QObject* parent)
    : QObject(parent)
    , m_cancelTimer(std::move(cancelTimer))
{
}

AboutToDo::~AboutToDo()
{
    m_cancelTimer->stop();
}

void AboutToDo::setIsAboutToDo(bool value)
{
    m_state.isAboutToDo = value;
    emit isAboutToDoChanged(value);
    restartCancelTimer();
}

void AboutToDo::setIsReadyToDo(bool value)
{
    m_state.isReadyToDo = value;
    emit isReadyToDoChanged(value);
    restartCancelTimer();
}

void AboutToDo::restartCancelTimer()
{
    // Stopping first drops any earlier pending firing, so only the interval started by the latest
    // write counts.
    m_cancelTimer->stop();
    m_state.isCancelTimerRunning = true;
    m_cancelTimer->start(kCancelInterval, [this] { cancelTimerFired(); });
}

void AboutToDo::cancelTimerFired()
{
    m_state.isCancelTimerRunning = false;
    // Each write restarts the timer, so another firing follows that only writes false again.
    setIsAboutToDo(false);
    setIsReadyToDo(false);
}
