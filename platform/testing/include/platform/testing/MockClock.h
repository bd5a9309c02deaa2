#pragma once

#include "platform/MediaTime.h"

#include <atomic>

namespace platform::testing {

// A clock that moves only when the test says so. Installs itself for its lifetime.
class MockClock final : public TimeSource {
public:
    explicit MockClock(double start = 1000.0)
        : m_now(start)
    {
        setTimeSource(this);
    }
    ~MockClock() override { setTimeSource(nullptr); }

    double now() const override { return m_now.load(); }
    void set(double seconds) { m_now.store(seconds); }
    void advance(double seconds) { m_now.store(m_now.load() + seconds); }

private:
    std::atomic<double> m_now;
};

} // namespace platform::testing
