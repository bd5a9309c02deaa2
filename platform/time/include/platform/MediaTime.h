#pragma once

namespace platform {

// A source of media time. Tests install a MockClock (platform/testing) instead of sleeping.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual double now() const = 0; // seconds; callable from any thread
};

// Seconds on a monotonic clock. Callable from any thread.
double mediaTime();

// Replaces the clock (nullptr restores the steady clock). The source must outlive its use.
void setTimeSource(const TimeSource* source);

} // namespace platform
