#pragma once

#include "platform/Throttle.h"

#include <functional>
#include <utility>

namespace platform::testing {

// A throttle timer that ends its interval only when the test says so.
class ManualThrottleTimer final : public ThrottleTimer {
public:
    struct State {
        bool armed = false;
        std::chrono::milliseconds interval{0};
        int starts = 0;
        std::function<void()> onTimeout;
    };

    explicit ManualThrottleTimer(State& state)
        : m_state(state)
    {
    }

    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override
    {
        m_state.armed = true;
        m_state.interval = interval;
        ++m_state.starts;
        m_state.onTimeout = std::move(onTimeout);
    }
    void stop() override
    {
        m_state.armed = false;
        m_state.onTimeout = nullptr;
    }

    // Ends the armed interval; returns false when none was armed.
    static bool fire(State& state)
    {
        if (!state.armed)
            return false;
        state.armed = false;
        auto onTimeout = std::move(state.onTimeout);
        state.onTimeout = nullptr;
        onTimeout();
        return true;
    }

private:
    State& m_state;
};

} // namespace platform::testing
