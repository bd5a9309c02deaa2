#pragma once

#include "Framepulse/DisplayLinkDriverHelperBase.h"

#include <atomic>
#include <functional>

// A registry whose source is the test itself: ticks come only from dispatchUpdate(), so what the
// subscribers receive is exact. It is the process's registry for its lifetime.
class ManualRegistry final : public DisplayLinkDriverHelperBase {
public:
    ManualRegistry() { setProcessRegistryForTesting(this); }
    ~ManualRegistry() override { setProcessRegistryForTesting(nullptr); }

    void startDisplayLink() override
    {
        if (!running.exchange(true))
            ++starts;
    }

    void stopDisplayLink() override
    {
        // Runs between the registry's count and the stop, where another thread may register.
        if (auto hook = std::exchange(beforeStop, {}))
            hook();
        if (running.exchange(false))
            ++stops;
    }

    bool isRunning() const override { return running; }

    std::atomic<bool> running{false};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::function<void()> beforeStop; // main thread, runs once
};
