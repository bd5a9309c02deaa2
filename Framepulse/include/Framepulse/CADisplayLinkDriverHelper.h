#pragma once

#include "Framepulse/DisplayLinkDriverHelperBase.h"

#include <memory>

class PeriodicSource;
class QObject;

// The registry whose source is a main-thread timer at the primary screen's refresh rate (60 Hz
// when unknown). The source stops when the application enters the background and starts again
// when it returns to the foreground.
class CADisplayLinkDriverHelper final : public DisplayLinkDriverHelperBase {
public:
    // Created on first use, from any thread; lives for the whole process.
    static CADisplayLinkDriverHelper& shared();

    void startDisplayLink() override;
    void stopDisplayLink() override;

    // Whether the source is meant to run; the main thread follows within one turn of its loop.
    bool isRunning() const override;
    // The interval the source ticks at, from the primary screen's refresh rate.
    static double frameInterval();

private:
    CADisplayLinkDriverHelper();
    ~CADisplayLinkDriverHelper() override;

    void displayLinkCallback();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void observeApplication(); // main thread

    std::unique_ptr<PeriodicSource> m_displayLink;
    std::unique_ptr<QObject> m_applicationObserver; // main thread; ends the observation with it
};
