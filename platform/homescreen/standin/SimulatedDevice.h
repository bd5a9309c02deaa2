#pragma once

#include "platform/HostPluginRegistry.h"

#include <QObject>
#include <QString>
#include <QVariantAnimation>

// The device the stand-in plays: which screens show, the lock transition, the lock-screen
// overlays, calls, the display and low-power mode. Every change is reported to the plug-ins
// through the host registry and to the telephony and power stand-ins. Main thread only.
class SimulatedDevice : public QObject {
    Q_OBJECT
public:
    // The lock-screen overlays and the other switchable states, by the names the control
    // interface and the shortcuts use.
    enum class Toggle { camera, emergencyCall, posterBoard, callScreen, activeCall, screenOn, lowPowerMode };

    explicit SimulatedDevice(bool startLocked, QObject* parent = nullptr);

    // Reports the initial screens to the registry; call once the screens exist.
    void start();

    bool isLocked() const { return m_locked; }
    bool isInTransition() const { return m_transition.state() == QAbstractAnimation::Running; }
    // 1 while the lock screen covers the home screen, 0 once it is out of sight.
    double lockCover() const { return m_cover; }

    // Locks or unlocks with the sliding transition; a change during a transition turns it round.
    void setLocked(bool locked);
    static constexpr int kTransitionMilliseconds = 450;
    // How long a slide takes from now on (tests slow it down to look at its middle).
    void setTransitionMilliseconds(int milliseconds);
    // Refuses (returns false) a lock-screen overlay while the device is unlocked or in transition.
    bool set(Toggle toggle, bool on);
    bool isOn(Toggle toggle) const;
    // The simulated switch or the desktop's power profile; changed() follows both.
    bool isLowPowerModeInEffect() const;

    platform::Appearance appearance() const { return m_appearance; }
    void setAppearance(platform::Appearance appearance);

    static bool toggleFromName(const QString& name, Toggle* toggle);
    static QString nameOf(Toggle toggle);

signals:
    void changed();

private:
    void finishTransition();
    void report(platform::HostState state, bool active);
    void closeLockScreenOverlays();

    bool m_locked;
    double m_cover;
    bool m_screenVisible[2] = {false, false}; // lock screen, home screen as last reported
    bool m_camera = false;
    bool m_emergencyCall = false;
    bool m_posterBoard = false;
    bool m_callScreen = false;
    bool m_activeCall = false;
    bool m_screenOn = true;
    bool m_lowPowerMode = false;
    platform::Appearance m_appearance = platform::Appearance::unspecified;
    QVariantAnimation m_transition;
};
