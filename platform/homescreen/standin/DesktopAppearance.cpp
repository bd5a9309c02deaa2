/*
 * Tracks the desktop's dark preference through the settings portal. start subscribes to
 * SettingChanged and, unless asked only to listen, sends one asynchronous Read. Both paths end in
 * apply, which peels the value out of its D-Bus wrappings and emits schemeChanged only for a
 * number.
 */
#include "DesktopAppearance.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// Any other number of color-scheme emits false.
constexpr uint kPreferDark = 1;

} // namespace

DesktopAppearance::DesktopAppearance(QObject* parent)
    : QObject(parent)
{
}

void DesktopAppearance::start(Start start)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus neither the signal nor the read is set up, so schemeChanged never fires.
    if (!bus.isConnected())
        return;
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    if (start == Start::listen)
        return;
    // Read, the older method, is offered by every portal version; its value comes wrapped twice.
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    read << kNamespace << kKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // deleteLater frees the watcher once this slot returns, so each Read's watcher lives only
        // until its reply.
        call->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError())
            return; // no portal: the stand-in keeps its own setting
        apply(reply.value().variant());
    });
}

void DesktopAppearance::settingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // Signals for other namespaces or keys, or with another argument count, are ignored.
    if (arguments.size() == 3 && arguments.at(0).toString() == kNamespace && arguments.at(1).toString() == kKey)
        apply(arguments.at(2));
}

void DesktopAppearance::apply(const QVariant& value)
{
    QVariant inner = value;
    // Read's reply nests a variant inside a variant; the loop strips each level until a
    // non-variant remains.
    while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    // A value still marshalled arrives as a QDBusArgument, and one more variant is demarshalled
    // from it.
    if (inner.userType() == qMetaTypeId<QDBusArgument>()) {
        QDBusVariant unwrapped;
        inner.value<QDBusArgument>() >> unwrapped;
        inner = unwrapped.variant();
    }
    bool ok = false;
    // A value that doesn't convert, such as a string, leaves ok false and emits nothing.
    const uint scheme = inner.toUInt(&ok);
    if (ok)
        emit schemeChanged(scheme == kPreferDark);
}
