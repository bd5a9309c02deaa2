#pragma once

#include <QDBusConnection>
#include <QObject>

#include <atomic>

class QDBusServiceWatcher;

namespace platform {

// The system's low-power mode. It is on while the home-screen stand-in simulates it, or while the
// desktop's power profile is "power-saver" once following the desktop has been switched on.
class PowerState : public QObject {
    Q_OBJECT
public:
    // Created on first use; callable from any thread.
    static PowerState& processInfo();

    // The mode in effect: the simulated switch or the desktop's profile. Callable from any thread.
    bool isLowPowerModeEnabled() const;

    // Callable from any thread; powerStateDidChange is emitted on the caller's thread.
    void setSimulatedLowPowerMode(bool on);

    // Main thread only. Follows the power-profiles service on the bus (the system bus unless a
    // test hands in another; either of the service's two names) for as long as the process runs:
    // "power-saver" counts as low-power mode while a name is registered, a service that appears
    // later is read when it does, and one that goes away no longer asks for low-power mode.
    // Later calls do nothing.
    void followDesktopPowerProfile();
    void followDesktopPowerProfile(const QDBusConnection& bus);
    // The service name followed now, empty while none is (nothing the desktop sends is listened
    // to then). Main thread only.
    QString followedDesktopService() const;

signals:
    void powerStateDidChange();

private slots:
    // A slot because the bus only connects signals to slots by name.
    void readDesktopProfile();

private:
    PowerState() = default;
    void serviceRegistered(const QString& name);
    void serviceUnregistered(const QString& name);
    void follow(int service);
    void stopFollowing();
    void stopFollowingDesktopPowerProfile();
    void setDesktopPowerSaver(bool on);

    std::atomic<bool> m_simulated{false};
    std::atomic<bool> m_desktopPowerSaver{false};
    QDBusServiceWatcher* m_watcher = nullptr; // owned through the QObject parent
    QDBusConnection m_bus{QString()};
    int m_followed = -1; // index into the service names, -1 while none is registered
    // Counts follow() and stopFollowing(), so an answer from a service no longer followed is dropped.
    quint64 m_generation = 0;
};

} // namespace platform
