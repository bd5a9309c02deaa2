/*
 * Moves a double towards a target along a damped spring. A 16 ms precise timer steps it,
 * valueChanged reports each new value, and settled reports arrival. setTarget and setCurrent stamp
 * m_lastStep with the media time and start the timer. Each step advances m_recoil by the media
 * time elapsed since the last step, and stops the timer once both value and velocity are near
 * rest. One file-wide flag turns animation off for every instance; targets then apply at once.
 */
#include "VivraAppUi/animation/SpringValue.h"

#include "platform/MediaTime.h"

#include <cmath>
#include <numbers>

namespace {

bool g_animationsEnabled = true;

// Closer than this to the target, and the spring is done.
constexpr double kRestThreshold = 1e-3;

} // namespace

SpringValue::SpringValue(double value, QObject* parent)
    : SpringValue(value, kDefaultResponse, kDefaultDampingFraction, parent)
{
}

SpringValue::SpringValue(double value, double response, double dampingFraction, QObject* parent)
    : QObject(parent)
{
    // Response is the period in seconds; a response of 0.5 gives an angular frequency of about
    // 12.57 rad/s.
    m_recoil.config.angularFrequency = 2 * std::numbers::pi / response;
    m_recoil.config.dampingRatio = dampingFraction;
    // m_recoil gets no threshold of its own; step() alone decides rest, with kRestThreshold.
    m_recoil.config.threshold = 0;
    m_recoil.setCurrent(value, 0);
    m_recoil.setTarget(value);
    m_timer.setInterval(16);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SpringValue::step);
}

void SpringValue::setAnimationsEnabled(bool enabled)
{
    g_animationsEnabled = enabled;
}

bool SpringValue::animationsEnabled()
{
    return g_animationsEnabled;
}

void SpringValue::setTarget(double target, bool animated)
{
    if (!animated || !g_animationsEnabled) {
        m_timer.stop();
        // Compared before overwriting, so valueChanged fires only on a real change, while settled
        // fires every time.
        const bool changed = m_recoil.value() != target;
        m_recoil.setCurrent(target, 0);
        m_recoil.setTarget(target);
        if (changed)
            emit valueChanged(target);
        emit settled();
        return;
    }
    // Already resting on this very target: restarting the timer would only emit one more unchanged
    // value.
    if (target == m_recoil.context.targetPos && !m_timer.isActive() && m_recoil.value() == target)
        return;
    m_recoil.setTarget(target);
    if (!m_timer.isActive()) {
        // Stamped before starting, so the first step measures from now rather than from an old
        // stamp.
        m_lastStep = platform::mediaTime();
        m_timer.start();
    }
}

void SpringValue::setCurrent(double value, double velocity)
{
    m_recoil.setCurrent(value, velocity);
    emit valueChanged(value);
    if (!g_animationsEnabled) {
        // With animations off, setting the current value jumps straight to the target and settles.
        setTarget(target(), false);
        return;
    }
    if (!m_timer.isActive()) {
        m_lastStep = platform::mediaTime();
        m_timer.start();
    }
}

void SpringValue::step()
{
    const double now = platform::mediaTime();
    // The spring steps in closed form, so a long step after a stalled loop still lands on its path.
    const double dt = std::max(0.0, now - m_lastStep);
    m_lastStep = now;
    double value = m_recoil.update(dt);
    // Rest needs both: within 0.001 of the target and moving slower than 0.01 per second; a value
    // 0.0005 off but still at speed 0.05 keeps stepping.
    const bool atRest = std::abs(value - target()) < kRestThreshold && std::abs(m_recoil.context.currentVel) < kRestThreshold * 10;
    if (atRest) {
        // Snapping exactly to the target with zero velocity lets the early return in setTarget
        // recognise the resting state later.
        m_recoil.setCurrent(target(), 0);
        value = target();
        m_timer.stop();
    }
    emit valueChanged(value);
    if (atRest)
        emit settled();
}
