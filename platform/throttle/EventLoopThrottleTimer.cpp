#include "platform/Throttle.h"

namespace platform {

EventLoopThrottleTimer::EventLoopThrottleTimer()
{
    m_timer.setSingleShot(true);
    // A coarse timer may end an interval several milliseconds late or early; the throttle's
    // interval is short enough that the difference would show.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_onTimeout) {
            auto onTimeout = std::move(m_onTimeout);
            m_onTimeout = nullptr;
            onTimeout();
        }
    });
}

EventLoopThrottleTimer::~EventLoopThrottleTimer() = default;

void EventLoopThrottleTimer::start(std::chrono::milliseconds interval, std::function<void()> onTimeout)
{
    m_onTimeout = std::move(onTimeout);
    m_timer.start(interval);
}

void EventLoopThrottleTimer::stop()
{
    m_timer.stop();
    m_onTimeout = nullptr;
}

} // namespace platform
