#pragma once

#include <functional>
#include <mutex>
#include <optional>

namespace platform {

// Values a process works out once from its environment (its folders, the device profile, the
// libroot answer) and then keeps. Production never forgets them. Tests give every case fresh
// folders and a fresh profile in one process, so the test main calls resetProcessCachesForTesting
// between cases, and each value is worked out again on its next use.

// Registers a function that forgets one such value. It must stay callable for the life of the
// process. Callable from any thread.
void registerProcessCacheReset(std::function<void()> reset);

// Runs every registered reset, in the order of registration. Only while no other thread uses the
// values.
void resetProcessCachesForTesting();

// A value computed on first use and kept (until a test resets it). Make it once per process and
// never destroy it. Callable from any thread.
template <typename T>
class ProcessCached {
public:
    explicit ProcessCached(std::function<T()> compute)
        : m_compute(std::move(compute))
    {
        registerProcessCacheReset([this] { reset(); });
    }
    ProcessCached(const ProcessCached&) = delete;
    ProcessCached& operator=(const ProcessCached&) = delete;

    T value()
    {
        std::lock_guard guard(m_valueLock);
        if (!m_value)
            m_value = m_compute();
        return *m_value;
    }

    void reset()
    {
        std::lock_guard guard(m_valueLock);
        m_value.reset();
    }

private:
    std::mutex m_valueLock; // guards m_value
    const std::function<T()> m_compute;
    std::optional<T> m_value;
};

} // namespace platform
