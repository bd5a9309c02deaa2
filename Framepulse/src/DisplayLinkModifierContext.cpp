#include "Framepulse/DisplayLinkModifierContext.h"

#include "platform/MainQueue.h"

std::shared_ptr<DisplayLinkModifierContext> DisplayLinkModifierContext::create(bool scheduleToMainThread,
                                                                               std::function<void()> callback)
{
    return std::shared_ptr<DisplayLinkModifierContext>(
        new DisplayLinkModifierContext(scheduleToMainThread, std::move(callback)));
}

DisplayLinkModifierContext::DisplayLinkModifierContext(bool scheduleToMainThread, std::function<void()> callback)
    : m_scheduleToMainThread(scheduleToMainThread)
    , m_callback(std::move(callback))
{
}

std::function<void()> DisplayLinkModifierContext::callback() const
{
    std::lock_guard guard(m_callbackLock);
    return m_callback;
}

void DisplayLinkModifierContext::setCallback(std::function<void()> callback)
{
    std::lock_guard guard(m_callbackLock);
    m_callback = std::move(callback);
}

void DisplayLinkModifierContext::synchronization()
{
    if (!m_scheduleToMainThread) {
        if (const std::function<void()> fn = callback())
            fn();
        return;
    }
    // The block keeps the context alive and reads the callback only when it runs, so a callback
    // replaced in between is the one that is called.
    platform::mainAsync([self = shared_from_this()] {
        if (const std::function<void()> fn = self->callback())
            fn();
    });
}
