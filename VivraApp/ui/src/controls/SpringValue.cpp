/*
 * Moves a double towards a target along a damped spring. A 16 ms precise timer steps it,
 * valueChanged reports each value, and settled reports arrival. Time comes from one elapsed timer
 * shared by all instances. setTarget and setCurrent stamp the start; step() advances m_recoil by
 * the elapsed seconds, capped per step, and stops once value and velocity are near rest. A
 * file-wide flag turns animation off for every instance.
 */
#include "VivraAppUi/controls/SpringValue.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <cmath>
#include <numbers>

namespace {

bool g_animationsEnabled = true;

qint64 nowNs()
{
    // Started on the first call, so every instance measures from the same origin.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}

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
    // Response is the period in seconds; 0.4 gives an angular frequency of about 15.7 rad/s.
    m_recoil.config.angularFrequency = 2 * std::numbers::pi / response;
    m_recoil.config.dampingRatio = dampingFraction;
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
        const bool changed = m_recoil.value() != target;
        m_recoil.setCurrent(target, 0);
        m_recoil.setTarget(target);
        if (changed)
            emit valueChanged(target);
        emit settled();
        return;
    }
    // Already resting on this target: there is nothing to animate, so the timer stays off.
    if (target == m_recoil.context.targetPos && !m_timer.isActive() && m_recoil.value() == target)
        return;
    m_recoil.setTarget(target);
    if (!m_timer.isActive()) {
        // Stamped before starting, so the first step measures from now.
        m_lastStepNs = nowNs();
        m_timer.start();
    }
}

void SpringValue::setCurrent(double value, double velocity)
{
    m_recoil.setCurrent(value, velocity);
    emit valueChanged(value);
    if (!g_animationsEnabled) {
        // With animations off, the new current value jumps straight to the target and settles.
        setTarget(target(), false);
        return;
    }
    if (!m_timer.isActive()) {
        m_lastStepNs = nowNs();
        m_timer.start();
    }
}

void SpringValue::step()
{
    const qint64 now = nowNs();
    // A stalled event loop does not make the spring jump past its target in one step.
    const double dt = std::min(0.05, (now - m_lastStepNs) / 1e9);
    m_lastStepNs = now;
    double value = m_recoil.update(dt);
    // Rest needs the value within 0.001 of the target and the speed under 0.01 per second.
    const bool atRest = std::abs(value - target()) < kRestThreshold && std::abs(m_recoil.context.currentVel) < kRestThreshold * 10;
    if (atRest) {
        // Snapping exactly onto the target lets the early return in setTarget match later.
        m_recoil.setCurrent(target(), 0);
        value = target();
        m_timer.stop();
    }
    emit valueChanged(value);
    if (atRest)
        emit settled();
}
