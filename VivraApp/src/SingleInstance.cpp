/*
 * Keeps one running instance per session bus. claim exports this object and takes the service
 * name, making the process primary; it is secondary if the name is taken and standalone without a
 * bus. A secondary forwards links and activation to the primary through blocking bus calls. The
 * primary's exported slots check the caller's user id before emitting signals or reporting the
 * current panel.
 */
#include "VivraApp/SingleInstance.h"

#include "platform/BusCaller.h"
#include "shared/CreatePresetAnswer.h"
#include "VivraApp/PanelViewModel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>

#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcSingleInstance, "vivra.app.instance")

// A forwarded link waits for the first instance at most this long.
constexpr int kCallTimeoutMs = 5000;

// Calls a method on the primary and waits up to five seconds. It returns false when there is no
// bus or the reply is an error, which includes a timeout or a name with no owner.
bool callRunning(const char* method, const QVariantList& arguments)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(VivraBusName::kServiceName),
                                                       QString::fromLatin1(VivraBusName::kObjectPath),
                                                       QString::fromLatin1(VivraBusName::kInterface),
                                                       QString::fromLatin1(method));
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcSingleInstance, "%s: %s", method, qUtf8Printable(reply.errorMessage()));
        return false;
    }
    return true;
}

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance()
{
    // Only a primary holds both the name and the object; a secondary already dropped its object in
    // claim.
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(VivraBusName::kServiceName));
    bus.unregisterObject(QString::fromLatin1(VivraBusName::kObjectPath));
}

SingleInstance::Role SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcSingleInstance, "No session bus: links from other processes cannot reach this one");
        return Role::standalone;
    }
    // The object comes first, so a caller that sees the name can call it at once.
    if (!bus.registerObject(QString::fromLatin1(VivraBusName::kObjectPath), this,
                           QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals))
        return Role::standalone;
    const auto reply = bus.interface()->registerService(QString::fromLatin1(VivraBusName::kServiceName),
                                                        QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    // Without queueing or replacement, an owned name fails at once. The object is unexported so
    // the secondary serves nothing.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(QString::fromLatin1(VivraBusName::kObjectPath));
        return Role::secondary;
    }
    m_registered = true;
    return Role::primary;
}

bool SingleInstance::forwardURL(const QUrl& url)
{
    return callRunning("OpenURL", {url.toString(QUrl::FullyEncoded)});
}

bool SingleInstance::activateRunning()
{
    return callRunning("Activate", {});
}

void SingleInstance::answerCreatePreset(const QUrl& link, const QString& failure)
{
    const QString request = CreatePresetAnswer::requestOf(link);
    // Answers only a link that carries a request, and only from the primary, whose signal other
    // processes can receive.
    if (request.isEmpty() || !m_registered)
        return;
    emit CreatePresetAnswered(request, failure);
}

bool SingleInstance::callerIsTrusted() const
{
    // A direct call within this process, not over the bus, is allowed.
    if (!calledFromDBus())
        return true;
    const std::optional<uint> user = platform::BusCaller::userOf(connection(), message());
    if (user == ::getuid())
        return true;
    // An unknown user is keyed as -1, so unknown callers are also warned about only once.
    const qint64 refused = user ? qint64(*user) : -1;
    // Warns once per user id; every later refusal still sends the access-denied error reply.
    if (!m_refusedUsers.contains(refused)) {
        m_refusedUsers.insert(refused);
        qCWarning(lcSingleInstance, "Refused a call from %s, which runs as %s; its user's further calls are refused without a word",
                  qUtf8Printable(message().service()), user ? qUtf8Printable(QStringLiteral("user %1").arg(*user)) : "an unknown user");
    }
    sendErrorReply(QString::fromLatin1(platform::BusCaller::kAccessDenied), platform::BusCaller::refusalText());
    return false;
}

void SingleInstance::OpenURL(const QString& url)
{
    if (!callerIsTrusted())
        return;
    // StrictMode rejects malformed text instead of repairing it, so only a valid URL is emitted.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        qCWarning(lcSingleInstance, "Ignored a forwarded link that is not a valid URL");
        return;
    }
    emit urlReceived(parsed);
}

void SingleInstance::Activate()
{
    if (callerIsTrusted())
        emit activateRequested();
}

QString SingleInstance::Page() const
{
    if (!callerIsTrusted())
        return {};
    // Reports the panel as the path a navigate link uses: root, more, preset, or
    // preset/lock-screen.
    const PanelType type = PanelViewModel::shared().panelType();
    switch (type.kind()) {
    case PanelType::Kind::root: return QStringLiteral("root");
    case PanelType::Kind::more: return QStringLiteral("more");
    case PanelType::Kind::preset: break;
    }
    return type.target() == PanelTarget::lockScreen ? QStringLiteral("preset/lock-screen") : QStringLiteral("preset");
}
