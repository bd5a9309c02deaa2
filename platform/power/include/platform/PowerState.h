#pragma once

#include <QDBusConnection>
#include <QObject>

#include <atomic>

namespace platform {

// The system's low-power mode. It is on while the home-screen stand-in simulates it, or while the
// desktop's power profile is "power-saver" once following the desktop has been switched on.
class PowerState : public QObject {
    Q_OBJECT
public:
    // Created on first use; callable from any thread.
    static PowerState& processInfo();

    // Callable from any thread.
    bool isLowPowerModeEnabled() const;

    // Callable from any thread; powerStateDidChange is emitted on the caller's thread.
    void setSimulatedLowPowerMode(bool on);

    // Main thread only. Watches the power-profiles service on the bus (the system bus unless a
    // test hands in another; either of the service's two names) and counts "power-saver" as
    // low-power mode. Does nothing when there is no such service.
    void followDesktopPowerProfile();
    void followDesktopPowerProfile(const QDBusConnection& bus);

signals:
    void powerStateDidChange();

private slots:
    // A slot because the bus only connects signals to slots by name.
    void readDesktopProfile();

private:
    PowerState() = default;
    void stopFollowingDesktopPowerProfile();
    void setDesktopPowerSaver(bool on);

    std::atomic<bool> m_simulated{false};
    std::atomic<bool> m_desktopPowerSaver{false};
    bool m_following = false;
    QDBusConnection m_bus{QString()};
    QString m_service;
    QString m_path;
    QString m_interface;
};

} // namespace platform
