#pragma once

#include <chrono>

// The frame clock queues every tick for its subscriber and never merges them, so a view whose
// frames take longer than the clock's interval would collect ticks without end (memory, and a
// lag that only grows). This keeps the backlog to one: a tick that finds itself queued behind a
// slow vsync() runs once, and the ticks queued behind that one are skipped. A subscriber that keeps
// up never meets the rule. Used on the subscriber's own queue only.
class TickBacklog {
public:
    using Clock = std::chrono::steady_clock;

    // A vsync() longer than this means the clock's next tick was queued behind it.
    static constexpr Clock::duration kSlowVsync = std::chrono::microseconds(16667);
    // A tick that starts this soon after the previous vsync() ended was already queued.
    static constexpr Clock::duration kQueuedGap = std::chrono::milliseconds(2);

    // Whether the tick that arrives at now runs; false skips it.
    bool admit(Clock::time_point now)
    {
        const bool queued = m_ran && m_lastDuration > kSlowVsync && now - m_lastEnd < kQueuedGap;
        if (queued && m_lastWasQueued)
            return false;
        m_start = now;
        m_startWasQueued = queued;
        return true;
    }

    // The admitted tick's vsync() ended at end.
    void finished(Clock::time_point end)
    {
        m_ran = true;
        m_lastEnd = end;
        m_lastDuration = end - m_start;
        m_lastWasQueued = m_startWasQueued;
    }

private:
    bool m_ran = false;
    Clock::time_point m_start{};
    bool m_startWasQueued = false;
    Clock::time_point m_lastEnd{};
    Clock::duration m_lastDuration{};
    bool m_lastWasQueued = false;
};
