#include "platform/PowerState.h"

#include "platform/ProcessCached.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace platform {
namespace {

struct ProfileService {
    const char* name;
    const char* path;
    const char* interface;
};

// The newer name first; older desktops only have the first one.
constexpr ProfileService kProfileServices[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles", "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
};

constexpr const char* kPowerSaver = "power-saver";

} // namespace

PowerState& PowerState::processInfo()
{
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
    return m_simulated.load(std::memory_order_acquire) || m_desktopPowerSaver.load(std::memory_order_acquire);
}

void PowerState::setSimulatedLowPowerMode(bool on)
{
    m_simulated.store(on, std::memory_order_release);
    emit powerStateDidChange();
}

void PowerState::followDesktopPowerProfile()
{
    followDesktopPowerProfile(QDBusConnection::systemBus());
}

void PowerState::followDesktopPowerProfile(const QDBusConnection& connection)
{
    if (m_following)
        return;
    QDBusConnection bus = connection;
    if (!bus.isConnected() || !bus.interface())
        return;
    for (const ProfileService& service : kProfileServices) {
        const auto registered = bus.interface()->isServiceRegistered(QString::fromLatin1(service.name));
        if (!registered.isValid() || !registered.value())
            continue;
        m_following = true;
        m_bus = bus;
        m_service = QString::fromLatin1(service.name);
        m_path = QString::fromLatin1(service.path);
        m_interface = QString::fromLatin1(service.interface);
        bus.connect(m_service, m_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this, SLOT(readDesktopProfile()));
        readDesktopProfile();
        return;
    }
}

void PowerState::stopFollowingDesktopPowerProfile()
{
    if (!m_following)
        return;
    m_bus.disconnect(m_service, m_path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                     this, SLOT(readDesktopProfile()));
    m_following = false;
    m_bus = QDBusConnection(QString());
    setDesktopPowerSaver(false);
}

void PowerState::readDesktopProfile()
{
    QDBusMessage get = QDBusMessage::createMethodCall(m_service, m_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << m_interface << QStringLiteral("ActiveProfile");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        QDBusPendingReply<QDBusVariant> reply = *call;
        call->deleteLater();
        if (reply.isError())
            return;
        setDesktopPowerSaver(reply.value().variant().toString() == QLatin1String(kPowerSaver));
    });
}

void PowerState::setDesktopPowerSaver(bool on)
{
    if (m_desktopPowerSaver.exchange(on) == on)
        return;
    emit powerStateDidChange();
}

} // namespace platform
