#pragma once

#include "platform/MediaTime.h"
#include "platform/Throttle.h"
#include "platform/testing/MockClock.h"

#include <functional>
#include <optional>

// A one-shot timer on the test clock: it ends when the test moves the clock past its deadline.
class ClockTimer final : public platform::ThrottleTimer {
public:
    struct State {
        std::optional<double> deadline;
        std::function<void()> onTimeout;
    };

    explicit ClockTimer(State& state)
        : m_state(state)
    {
    }

    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override
    {
        m_state.deadline = platform::mediaTime() + std::chrono::duration<double>(interval).count();
        m_state.onTimeout = std::move(onTimeout);
    }
    void stop() override
    {
        m_state.deadline.reset();
        m_state.onTimeout = nullptr;
    }

    // Moves the clock to seconds, ending every deadline passed on the way at its own time.
    static void advanceTo(platform::testing::MockClock& clock, State& state, double seconds)
    {
        while (state.deadline && *state.deadline <= seconds) {
            clock.set(*state.deadline);
            state.deadline.reset();
            auto onTimeout = std::move(state.onTimeout);
            state.onTimeout = nullptr;
            onTimeout();
        }
        clock.set(seconds);
    }

private:
    State& m_state;
};
