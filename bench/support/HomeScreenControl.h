#pragma once

#include <platform/HomeScreenService.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantList>

namespace bench {

// A call to the running stand-in's control interface on the session bus; waits up to 5 s.
inline QDBusMessage controlHomeScreen(const char* method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(platform::homescreen::kServiceName),
                                                          QString::fromLatin1(platform::homescreen::kObjectPath),
                                                          QStringLiteral("xy.halcyra.HomeScreen.Control"), QString::fromLatin1(method));
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

} // namespace bench
