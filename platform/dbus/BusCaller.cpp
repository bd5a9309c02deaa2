#include "platform/BusCaller.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

namespace platform {

bool BusCaller::runsAsThisUser(const QDBusConnection& connection, const QDBusMessage& message)
{
    QDBusConnectionInterface* bus = connection.interface();
    if (!bus)
        return false;
    const QDBusReply<uint> uid = bus->serviceUid(message.service());
    return uid.isValid() && uid.value() == ::getuid();
}

QString BusCaller::refusalText()
{
    return QStringLiteral("Only callers of the same user are served.");
}

} // namespace platform
