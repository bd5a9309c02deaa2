/*
 * Combines a simulated low-power switch with the desktop's power profile, read over D-Bus, into
 * one flag. followDesktopPowerProfile starts watching both service names before checking which one
 * is present; follow() then subscribes to PropertiesChanged and reads ActiveProfile
 * asynchronously, and stopFollowing() undoes that subscription. m_followed and m_generation are
 * shared by these steps: each follow or stop bumps the generation, so an answer meant for an
 * earlier service is discarded. setDesktopPowerSaver emits powerStateDidChange only when the
 * desktop part changes.
 */
#include "platform/PowerState.h"

#include "platform/ProcessCached.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <iterator>

namespace platform {
namespace {

// One identity of the power-profiles daemon: its bus name, its object path and the interface that
// carries ActiveProfile.
struct ProfileService {
    const char* name;
    const char* path;
    const char* interface;
};

// The newer name first; older daemons own only the second one.
constexpr ProfileService kProfileServices[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles", "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
};

constexpr const char* kPowerSaver = "power-saver";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

} // namespace

PowerState& PowerState::processInfo()
{
    // The lambda runs once, guarded by the language's rule for function-local statics, and the
    // object it makes is never deleted.
    static PowerState* state = [] {
        auto* created = new PowerState; // lives for the process, like the platform's
        // The profile service followed belongs to the bus of a test case; the next case starts
        // without it, as a process does.
        registerProcessCacheReset([created] { created->stopFollowingDesktopPowerProfile(); });
        return created;
    }();
    return *state;
}

bool PowerState::isLowPowerModeEnabled() const
{
    // Either source turns the mode on; the acquire loads pair with the release store, so a reader
    // on another thread sees the written value.
    return m_simulated.load(std::memory_order_acquire) || m_desktopPowerSaver.load(std::memory_order_acquire);
}

void PowerState::setSimulatedLowPowerMode(bool on)
{
    m_simulated.store(on, std::memory_order_release);
    // Emitted on every call, even when the value did not change, unlike the desktop side.
    emit powerStateDidChange();
}

void PowerState::followDesktopPowerProfile()
{
    followDesktopPowerProfile(QDBusConnection::systemBus());
}

void PowerState::followDesktopPowerProfile(const QDBusConnection& connection)
{
    // A second call returns here even when it passes another connection, so the first bus stays in
    // use.
    if (m_watcher)
        return;
    QDBusConnection bus = connection;
    // Without a connection there is nothing to watch; m_watcher stays null, so a later call may
    // try again.
    if (!bus.isConnected() || !bus.interface())
        return;
    m_bus = bus;
    // Watching before looking leaves no gap for a service that starts in between.
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    for (const ProfileService& service : kProfileServices)
        m_watcher->addWatchedService(QString::fromLatin1(service.name));
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &PowerState::serviceRegistered);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &PowerState::serviceUnregistered);
    // Index order picks the newer name when both are registered; an invalid reply counts as not
    // registered.
    for (int i = 0; i < int(std::size(kProfileServices)); ++i) {
        const auto registered = bus.interface()->isServiceRegistered(QString::fromLatin1(kProfileServices[i].name));
        if (registered.isValid() && registered.value()) {
            follow(i);
            return;
        }
    }
}

QString PowerState::followedDesktopService() const
{
    return m_followed < 0 ? QString() : QString::fromLatin1(kProfileServices[m_followed].name);
}

void PowerState::serviceRegistered(const QString& name)
{
    if (m_followed >= 0)
        return; // both names belong to the same daemon; one is enough
    // Only the watched names arrive here, so at most one index matches.
    for (int i = 0; i < int(std::size(kProfileServices)); ++i)
        if (name == QLatin1String(kProfileServices[i].name))
            follow(i);
}

void PowerState::serviceUnregistered(const QString& name)
{
    // Losing the name that is not followed changes nothing.
    if (m_followed < 0 || name != QLatin1String(kProfileServices[m_followed].name))
        return;
    // Saved because stopFollowing() resets m_followed to -1.
    const int gone = m_followed;
    stopFollowing();
    // Example: the newer name (index 0) goes while the older (1) is still registered; the loop
    // skips 0 and follows 1, whose read sets the flag without clearing it first.
    for (int i = 0; i < int(std::size(kProfileServices)); ++i) {
        if (i == gone)
            continue;
        const auto registered = m_bus.interface()->isServiceRegistered(QString::fromLatin1(kProfileServices[i].name));
        if (registered.isValid() && registered.value()) {
            follow(i);
            return;
        }
    }
    // Without the service nobody asks for power saving any more.
    setDesktopPowerSaver(false);
}

void PowerState::follow(int service)
{
    m_followed = service;
    // Makes any read still pending from the previous service stale.
    ++m_generation;
    const ProfileService& followed = kProfileServices[service];
    // Every PropertiesChanged triggers a fresh Get; the signal's own arguments are ignored.
    m_bus.connect(QString::fromLatin1(followed.name), QString::fromLatin1(followed.path), QString::fromLatin1(kPropertiesInterface),
                  QStringLiteral("PropertiesChanged"), this, SLOT(readDesktopProfile()));
    // Reads now, since no change signal comes for the current value.
    readDesktopProfile();
}

void PowerState::stopFollowing()
{
    // Callers check m_followed >= 0 first, so the index is valid.
    const ProfileService& followed = kProfileServices[m_followed];
    m_bus.disconnect(QString::fromLatin1(followed.name), QString::fromLatin1(followed.path), QString::fromLatin1(kPropertiesInterface),
                     QStringLiteral("PropertiesChanged"), this, SLOT(readDesktopProfile()));
    m_followed = -1;
    ++m_generation;
}

// A test case's bus goes with the case; the next one starts without a followed service, as a
// process does.
void PowerState::stopFollowingDesktopPowerProfile()
{
    if (!m_watcher)
        return;
    if (m_followed >= 0)
        stopFollowing();
    delete m_watcher;
    m_watcher = nullptr;
    m_bus = QDBusConnection(QString());
    // Clears only the desktop part; the simulated switch stays as it is.
    setDesktopPowerSaver(false);
}

void PowerState::readDesktopProfile()
{
    if (m_followed < 0)
        return; // a change signal queued before the service went away
    const ProfileService& followed = kProfileServices[m_followed];
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(followed.name), QString::fromLatin1(followed.path),
                                                      QString::fromLatin1(kPropertiesInterface), QStringLiteral("Get"));
    get << QString::fromLatin1(followed.interface) << QStringLiteral("ActiveProfile");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    // The generation captured at request time is compared on answer, dropping replies from a
    // service since stopped or replaced.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation = m_generation](QDBusPendingCallWatcher* call) {
        QDBusPendingReply<QDBusVariant> reply = *call;
        call->deleteLater();
        if (reply.isError() || generation != m_generation)
            return;
        // Any other profile, including a missing or non-string value, counts as off.
        setDesktopPowerSaver(reply.value().variant().toString() == QLatin1String(kPowerSaver));
    });
}

void PowerState::setDesktopPowerSaver(bool on)
{
    // exchange returns the old value; two answers of "power-saver" in a row emit only once.
    if (m_desktopPowerSaver.exchange(on) == on)
        return;
    emit powerStateDidChange();
}

} // namespace platform
