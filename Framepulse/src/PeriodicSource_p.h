#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QTimer;

// The clock source of both registries: a periodic tick on the main thread. Starting and stopping
// may be asked from any thread; the timer itself is created, armed and stopped only on the main
// thread, which follows the latest request.
//
// QTimer counts whole milliseconds, so a plain 16 ms interval would run at 62.5 Hz. The source
// keeps steady-clock deadlines instead and arms a single shot for what is left of each one; a
// source that falls behind by more than a frame skips the missed frames rather than bursting.
class PeriodicSource {
public:
    // interval gives the seconds between ticks, read on the main thread at each start.
    PeriodicSource(std::function<double()> interval, std::function<void()> tick);
    ~PeriodicSource(); // main thread, or never (the registries live for the process)

    // Callable from any thread; return whether the request changed anything.
    bool start();
    bool stop();
    // Makes the timer follow the request now when called on the main thread, later otherwise.
    void follow();

    bool isRequested() const { return m_requested.load(std::memory_order_acquire); }

private:
    using Clock = std::chrono::steady_clock;

    void apply();     // main thread
    void fire();      // main thread
    void armForNext(); // main thread

    const std::function<double()> m_interval;
    const std::function<void()> m_tick;
    std::atomic<bool> m_requested{false};

    // Main thread only.
    std::unique_ptr<QTimer> m_timer;
    bool m_running = false;
    Clock::duration m_period{};
    Clock::time_point m_deadline{};
};
