#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

// The one-shot timer behind a Throttle. The default runs on the main event loop; tests hand in a
// timer they fire themselves, so a burst of values can be checked without waiting on the wall clock.
class ThrottleTimer {
public:
    virtual ~ThrottleTimer() = default;
    // Arms the timer; a later start replaces an armed one. onTimeout runs on the thread that
    // owns the throttle.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
};

// A precise single-shot QTimer of the event loop the throttle lives on.
class EventLoopThrottleTimer final : public ThrottleTimer {
public:
    EventLoopThrottleTimer();
    ~EventLoopThrottleTimer() override;
    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override;
    void stop() override;

private:
    QTimer m_timer;
    std::function<void()> m_onTimeout;
};

// Throttle-latest: a value that arrives after a quiet interval passes at once and opens an
// interval; values that arrive within it are held, and only the latest of them passes when the
// interval ends, which opens the next interval. An interval that ends with nothing held lets the
// throttle fall quiet again. Not thread-safe: send from the thread the timer runs on.
template <typename T>
class Throttle {
public:
    using Receiver = std::function<void(const T&)>;

    Throttle(std::chrono::milliseconds interval, Receiver receiver,
             std::unique_ptr<ThrottleTimer> timer = std::make_unique<EventLoopThrottleTimer>())
        : m_interval(interval)
        , m_receiver(std::move(receiver))
        , m_timer(std::move(timer))
    {
    }

    Throttle(const Throttle&) = delete;
    Throttle& operator=(const Throttle&) = delete;

    void send(const T& value)
    {
        if (m_intervalOpen) {
            m_held = value;
            return;
        }
        deliverAndOpenInterval(value);
    }

    bool isHolding() const { return m_held.has_value(); }

private:
    void deliverAndOpenInterval(const T& value)
    {
        m_intervalOpen = true;
        m_timer->start(m_interval, [this] { intervalEnded(); });
        // The receiver may send again; the interval is already open, so that value is held.
        m_receiver(value);
    }

    void intervalEnded()
    {
        m_intervalOpen = false;
        if (!m_held)
            return;
        T value = std::move(*m_held);
        m_held.reset();
        deliverAndOpenInterval(value);
    }

    std::chrono::milliseconds m_interval;
    Receiver m_receiver;
    std::unique_ptr<ThrottleTimer> m_timer;
    bool m_intervalOpen = false;
    std::optional<T> m_held;
};

} // namespace platform
