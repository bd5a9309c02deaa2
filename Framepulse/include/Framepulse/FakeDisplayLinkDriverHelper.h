#pragma once

#include "Framepulse/DisplayLinkDriverHelperBase.h"

#include <memory>

class PeriodicSource;

// The registry whose source is a repeating 1/60 s main-thread timer, whatever the display's rate.
// It ignores the application's background and foreground moves.
class FakeDisplayLinkDriverHelper final : public DisplayLinkDriverHelperBase {
public:
    static constexpr double kInterval = 1.0 / 60.0;

    // Created on first use, from any thread; lives for the whole process.
    static FakeDisplayLinkDriverHelper& shared();

    void startDisplayLink() override;
    void stopDisplayLink() override;

    // Whether the source is meant to run; the main thread follows within one turn of its loop.
    bool isRunning() const override;

private:
    FakeDisplayLinkDriverHelper();
    ~FakeDisplayLinkDriverHelper() override;

    void timerFired();

    std::unique_ptr<PeriodicSource> m_timer;
};
