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
    // Arms the timer; a later start replaces an armed one. A zero interval ends as soon as the
    // event loop turns, never inside start. onTimeout runs on the thread that owns the throttle.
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
    // Hands the timer to thread's event loop, for a throttle built on one thread and used on
    // another. Call on the thread the timer lives on, before the first start.
    void moveToThread(QThread* thread) { m_timer.moveToThread(thread); }

private:
    QTimer m_timer;
    std::function<void()> m_onTimeout;
};

// Throttle-latest: a value that arrives after a quiet interval is held and passes as soon as the
// event loop turns (a zero-length wait), as the latest value sent by then; that delivery opens an
// interval. Values that arrive within the interval are held, and only the latest of them passes
// when the interval ends, which opens the next interval. An interval that ends with nothing held
// lets the throttle fall quiet again. Nothing is ever delivered inside send(): several values sent
// in one turn of the loop, even after a quiet interval, end in one delivery of the last of them.
// Not thread-safe: send from the thread the timer runs on.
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
        m_held = value;
        if (m_timerArmed)
            return;
        // Quiet until now: wait for the rest of this turn, so that its later values replace this one.
        m_timerArmed = true;
        m_timer->start(std::chrono::milliseconds(0), [this] { timerEnded(); });
    }

    bool isHolding() const { return m_held.has_value(); }

    // Drops a held value and ends the interval: the next value is one after a quiet interval.
    void cancel()
    {
        m_timer->stop();
        m_timerArmed = false;
        m_held.reset();
    }

private:
    // Ends the wait after a quiet interval as well as a full interval.
    void timerEnded()
    {
        m_timerArmed = false;
        if (!m_held)
            return;
        T value = std::move(*m_held);
        m_held.reset();
        m_timerArmed = true;
        m_timer->start(m_interval, [this] { timerEnded(); });
        // The receiver may send again; the interval is already open, so that value is held.
        m_receiver(value);
    }

    std::chrono::milliseconds m_interval;
    Receiver m_receiver;
    std::unique_ptr<ThrottleTimer> m_timer;
    bool m_timerArmed = false;
    std::optional<T> m_held;
};

} // namespace platform
