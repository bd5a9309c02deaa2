#pragma once

#include "Framepulse/DisplayLinkDelegate.h"

#include <functional>
#include <memory>
#include <mutex>

// Turns ticks into calls of a replaceable callback, on the tick's queue or on the main thread.
// Lives in a std::shared_ptr (create()), because its DisplayLink holds it weakly.
class DisplayLinkModifierContext : public DisplayLinkDelegate,
                                   public std::enable_shared_from_this<DisplayLinkModifierContext> {
public:
    static std::shared_ptr<DisplayLinkModifierContext> create(bool scheduleToMainThread,
                                                              std::function<void()> callback);

    bool scheduleToMainThread() const { return m_scheduleToMainThread; }

    // Callable from any thread.
    std::function<void()> callback() const;
    void setCallback(std::function<void()> callback);

    // Runs the callback at once, or queues a block on the main thread that runs the callback the
    // context holds when the block runs. Called on the driver's queue.
    void synchronization() override;

private:
    DisplayLinkModifierContext(bool scheduleToMainThread, std::function<void()> callback);

    const bool m_scheduleToMainThread;
    mutable std::mutex m_callbackLock; // guards m_callback
    std::function<void()> m_callback;
};
