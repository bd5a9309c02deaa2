#pragma once

#include "spring/Recoil.h"

#include <QObject>
#include <QTimer>

#include <functional>

// A number that follows its target with a damped spring (response in seconds, damping fraction),
// stepped at 60 Hz on the platform's media time while it moves and idle once it has arrived. The interface's animations are
// springs of response 0.5 and damping fraction 1.0 unless they say otherwise. Main thread only.
class SpringValue : public QObject {
    Q_OBJECT

public:
    static constexpr double kDefaultResponse = 0.5;
    static constexpr double kDefaultDampingFraction = 1.0;

    explicit SpringValue(double value, QObject* parent = nullptr);
    SpringValue(double value, double response, double dampingFraction, QObject* parent = nullptr);

    double value() const { return m_recoil.value(); }
    double target() const { return m_recoil.context.targetPos; }
    bool isMoving() const { return m_timer.isActive(); }

    // Moves towards target; animated false jumps there at once.
    void setTarget(double target, bool animated = true);
    // Jumps to value with the given velocity and keeps moving towards the target.
    void setCurrent(double value, double velocity = 0);

    // Animations can be switched off process-wide (tests that read end states at once).
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

signals:
    void valueChanged(double value);
    // The value has reached its target and stopped.
    void settled();

private:
    void step();

    Recoil m_recoil;
    QTimer m_timer;
    double m_lastStep = 0; // media time, seconds
};
