#include "Huecatch/PresetLinkDelivery.h"

#include "platform/BusCaller.h"

#include "shared/CreatePresetAnswer.h"
#include "shared/VivraBusName.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace Huecatch {

PresetLinkDelivery::PresetLinkDelivery(QObject* parent)
    : QObject(parent)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kAnswerTimeout);
    m_grace.setSingleShot(true);
    m_grace.setInterval(kAnswerGrace);
    connect(&m_timeout, &QTimer::timeout, this, &PresetLinkDelivery::timedOut);
    connect(&m_grace, &QTimer::timeout, this, [this] { finish(m_openerFailure.value_or(QString())); });
}

PresetLinkDelivery::~PresetLinkDelivery()
{
    stopListening();
}

void PresetLinkDelivery::deliver(const QUrl& link, Done done)
{
    m_done = std::move(done);
    m_request = CreatePresetAnswer::requestOf(link);
    m_listening = !m_request.isEmpty() && listen();
    m_timeout.start();
    m_opener.open(link, [this](const QString& failure) { openerEnded(failure); });
}

bool PresetLinkDelivery::listen()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Any sender: the owner of the application's name is checked for each answer, so that one
    // that starts after this call is heard too.
    if (!bus.isConnected()
        || !bus.connect(QString(), QString::fromLatin1(VivraBusName::kObjectPath), QString::fromLatin1(VivraBusName::kInterface),
                        QString::fromLatin1(CreatePresetAnswer::kSignal), this, SLOT(onAnswer(QString, QString, QDBusMessage))))
        return false;
    // The match rule goes out without waiting for its answer; the bus handles one connection's
    // messages in order, so a round trip shows it is in place before the link leaves.
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    return true;
}

void PresetLinkDelivery::stopListening()
{
    if (!m_listening)
        return;
    m_listening = false;
    QDBusConnection::sessionBus().disconnect(QString(), QString::fromLatin1(VivraBusName::kObjectPath),
                                             QString::fromLatin1(VivraBusName::kInterface),
                                             QString::fromLatin1(CreatePresetAnswer::kSignal), this,
                                             SLOT(onAnswer(QString, QString, QDBusMessage)));
}

void PresetLinkDelivery::onAnswer(const QString& request, const QString& failure, const QDBusMessage& message)
{
    if (!m_done || m_answer || request != m_request)
        return;
    // Anyone on the bus can send the signal: only the settings application of this user answers.
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(QString::fromLatin1(VivraBusName::kServiceName));
    if (!owner.isValid() || owner.value() != message.service() || !platform::BusCaller::runsAsThisUser(bus, message))
        return;
    m_answer = failure;
    // The opener is let end first, so that it is not cut off on its way out.
    if (m_openerEnded)
        finish(failure);
}

void PresetLinkDelivery::openerEnded(const QString& failure)
{
    m_openerEnded = true;
    if (m_answer) {
        finish(*m_answer);
        return;
    }
    if (failure.isEmpty()) {
        // Without the bus the opener's status is the answer: the handler's, once it has the link.
        if (!m_listening)
            finish(failure);
        return;
    }
    if (!m_listening) {
        // Nobody can answer: whatever failed, the opener or the handler it started (whose last
        // words its message quotes), no preset was kept.
        finish(tr("The preset was not saved: %1").arg(failure));
        return;
    }
    m_openerFailure = tr("Could not open the preset link: %1").arg(failure);
    m_grace.start();
}

void PresetLinkDelivery::timedOut()
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_timeout.intervalAsDuration()).count();
    if (m_answer)
        finish(*m_answer);
    else if (!m_openerEnded)
        finish(tr("Could not open the preset link: %1 did not finish within %2 s.")
                   .arg(QString::fromLatin1(platform::DesktopOpener::kOpenerProgram))
                   .arg(seconds));
    else
        finish(tr("Vivra did not say within %1 s whether it saved the preset.").arg(seconds));
}

void PresetLinkDelivery::finish(const QString& failure)
{
    if (!m_done)
        return;
    m_timeout.stop();
    m_grace.stop();
    stopListening();
    // Given up on: it ends here, not half-way through the program's own end.
    if (!m_openerEnded)
        m_opener.stop();
    const Done done = std::exchange(m_done, nullptr);
    done(failure);
}

} // namespace Huecatch
