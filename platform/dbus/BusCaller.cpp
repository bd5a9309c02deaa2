/*
 * Finds which user a bus caller runs as by asking the bus daemon for the sender's uid, and
 * compares that uid with this process's user.
 */
#include "platform/BusCaller.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

namespace platform::BusCaller {

bool runsAsThisUser(const QDBusConnection& connection, const QDBusMessage& message)
{
    // An empty optional never equals getuid(), so a caller the bus cannot identify is refused.
    return userOf(connection, message) == ::getuid();
}

std::optional<uint> userOf(const QDBusConnection& connection, const QDBusMessage& message)
{
    QDBusConnectionInterface* bus = connection.interface();
    if (!bus)
        return std::nullopt;
    const QDBusReply<uint> uid = bus->serviceUid(message.service());
    if (!uid.isValid())
        return std::nullopt;
    return uid.value();
}

QString refusalText()
{
    return QStringLiteral("Only callers of the same user are served.");
}

} // namespace platform::BusCaller
