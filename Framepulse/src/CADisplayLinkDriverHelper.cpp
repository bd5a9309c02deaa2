/*
 * Registry whose clock is a main-thread PeriodicSource paced by the primary screen's refresh rate,
 * with 60 Hz when no usable rate is found. Start and stop requests may come from any thread; they
 * take the base's m_lock and forward to the source, and each tick goes to dispatchUpdate, which
 * reaches every registered driver. Application background and foreground signals stop and restart
 * the source. Those signals are wired once, on the main thread, whichever thread first created the
 * singleton.
 */
#include "Framepulse/CADisplayLinkDriverHelper.h"

#include "PeriodicSource_p.h"

#include "platform/Application.h"
#include "platform/MainQueue.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

constexpr double kFallbackRefreshRate = 60.0;

} // namespace

CADisplayLinkDriverHelper& CADisplayLinkDriverHelper::shared()
{
    // Never freed: the source and the notification observer point back at it.
    static CADisplayLinkDriverHelper* helper = new CADisplayLinkDriverHelper;
    return *helper;
}

CADisplayLinkDriverHelper::CADisplayLinkDriverHelper()
    : m_displayLink(std::make_unique<PeriodicSource>(&CADisplayLinkDriverHelper::frameInterval,
                                                      [this] { displayLinkCallback(); }))
{
    // The observer is a main-thread object; the first driver may be created on any thread.
    if (platform::isMainThread())
        observeApplication();
    else
        platform::mainAsync([this] { observeApplication(); });
}

CADisplayLinkDriverHelper::~CADisplayLinkDriverHelper() = default;

void CADisplayLinkDriverHelper::observeApplication()
{
    // The observer is the context object of both connections, so destroying it disconnects both
    // lambdas.
    m_applicationObserver = std::make_unique<QObject>();
    platform::Application& app = platform::Application::instance();
    QObject::connect(&app, &platform::Application::didEnterBackground, m_applicationObserver.get(),
                     [this] { applicationDidEnterBackground(); });
    QObject::connect(&app, &platform::Application::willEnterForeground, m_applicationObserver.get(),
                     [this] { applicationWillEnterForeground(); });
}

// Read by the source each time it starts, so a changed refresh rate takes effect at the next
// restart, not while running.
double CADisplayLinkDriverHelper::frameInterval()
{
    double rate = 0.0;
    // The screen is only asked for under a QGuiApplication; otherwise rate stays 0 and falls back
    // below.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            rate = screen->refreshRate();
    }
    // A 0, negative, NaN or infinite rate becomes 60. For example, 0 gives 1/60, about 16.7 ms,
    // while 120 Hz gives about 8.3 ms.
    if (!(rate > 0.0) || !std::isfinite(rate))
        rate = kFallbackRefreshRate;
    return 1.0 / rate;
}

void CADisplayLinkDriverHelper::startDisplayLink()
{
    std::lock_guard guard(m_lock);
    m_displayLink->start();
}

void CADisplayLinkDriverHelper::stopDisplayLink()
{
    std::lock_guard guard(m_lock);
    m_displayLink->stop();
}

// Reports the request, not the timer: after a stop asked from another thread this reads false
// before the main thread has stopped the timer.
bool CADisplayLinkDriverHelper::isRunning() const
{
    return m_displayLink->isRequested();
}

void CADisplayLinkDriverHelper::displayLinkCallback()
{
    dispatchUpdate();
}

void CADisplayLinkDriverHelper::applicationDidEnterBackground()
{
    stopDisplayLink();
}

void CADisplayLinkDriverHelper::applicationWillEnterForeground()
{
    // Even with no driver left: the first tick then finds none and stops the source again.
    startDisplayLink();
}
