#include "PeriodicSource_p.h"

#include "platform/MainQueue.h"

#include <QTimer>

#include <cmath>

namespace {

// A timer that fires a little early ticks at once instead of arming a zero-length shot.
constexpr auto kEarlySlack = std::chrono::microseconds(500);

} // namespace

PeriodicSource::PeriodicSource(std::function<double()> interval, std::function<void()> tick)
    : m_interval(std::move(interval))
    , m_tick(std::move(tick))
{
}

PeriodicSource::~PeriodicSource() = default;

bool PeriodicSource::start()
{
    if (m_requested.exchange(true, std::memory_order_acq_rel))
        return false;
    follow();
    return true;
}

bool PeriodicSource::stop()
{
    if (!m_requested.exchange(false, std::memory_order_acq_rel))
        return false;
    follow();
    return true;
}

void PeriodicSource::follow()
{
    // Requests from other threads may reach the main thread out of order; each apply reads the
    // latest request, so the last one to run leaves the timer right.
    if (platform::isMainThread())
        apply();
    else
        platform::mainAsync([this] { apply(); }); // the registries, and so this, live for the process
}

void PeriodicSource::apply()
{
    const bool requested = isRequested();
    if (requested == m_running)
        return;
    m_running = requested;
    if (!m_running) {
        if (m_timer)
            m_timer->stop();
        return;
    }
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { fire(); });
    }
    double seconds = m_interval();
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        seconds = 1.0 / 60.0;
    m_period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    m_deadline = Clock::now() + m_period;
    armForNext();
}

void PeriodicSource::armForNext()
{
    const auto left = m_deadline - Clock::now();
    // Round up: never early by a whole millisecond, and never late by more than one.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left);
    m_timer->start(std::max<std::chrono::milliseconds::rep>(ms.count(), 0));
}

void PeriodicSource::fire()
{
    if (!m_running)
        return;
    const auto now = Clock::now();
    if (now + kEarlySlack < m_deadline) {
        armForNext();
        return;
    }
    m_deadline += m_period;
    if (m_deadline <= now)
        m_deadline = now + m_period; // fell behind by a frame or more: skip, do not burst
    // Armed before the tick, so that a tick that stops the source also cancels the next shot.
    armForNext();
    m_tick();
}
