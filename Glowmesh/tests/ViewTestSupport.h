#pragma once

#include "Glowmesh/MetalLink.h"
#include "RenderDevice_p.h"

#include <Framepulse/DisplayLink.h>
#include <Framepulse/DisplayLinkDriver.h>
#include <Framepulse/DisplayLinkDriverHelperBase.h>
#include <platform/SerialQueue.h>

#include <atomic>

// A frame clock whose ticks come only from the test (tick()), so what a view receives is exact.
// Made the process's registry on first use and kept for the process: queued ticks may hold
// drivers a little longer than a test case.
class TestFrameClock final : public DisplayLinkDriverHelperBase {
public:
    static TestFrameClock& install()
    {
        static TestFrameClock* clock = [] {
            auto* created = new TestFrameClock;
            setProcessRegistryForTesting(created);
            return created;
        }();
        return *clock;
    }

    void tick() { dispatchUpdate(); }
    int liveSubscribers() const
    {
        int count = 0;
        for (const WeakBox& box : referenceHolder())
            count += box.object.lock() ? 1 : 0;
        return count;
    }

    void startDisplayLink() override
    {
        if (!running.exchange(true))
            ++starts;
    }
    void stopDisplayLink() override
    {
        if (running.exchange(false))
            ++stops;
    }

    bool isRunning() const override { return running; }

    std::atomic<bool> running{false};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
};

// Waits until every tick queued so far on link's queue has run. Only for views whose ticks do not
// wait for the main thread.
inline void drainTicks(MetalLink& link)
{
    link.displayLink().driver()->dispatchQueue().sync([] {});
}

// Turns the render device off for one scope.
class WithoutRenderDevice {
public:
    WithoutRenderDevice() { setRenderDeviceAvailable(false); }
    ~WithoutRenderDevice() { setRenderDeviceAvailable(true); }
};
