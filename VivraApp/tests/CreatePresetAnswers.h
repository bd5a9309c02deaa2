#pragma once

#include "shared/CreatePresetAnswer.h"
#include "shared/VivraBusName.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QObject>
#include <QString>

// The settings application's answers to create-preset links on the test's bus, by request.
class CreatePresetAnswers : public QObject {
    Q_OBJECT
public:
    CreatePresetAnswers()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.connect(QString::fromLatin1(VivraBusName::kServiceName), QString::fromLatin1(VivraBusName::kObjectPath),
                    QString::fromLatin1(VivraBusName::kInterface), QString::fromLatin1(CreatePresetAnswer::kSignal), this,
                    SLOT(answered(QString, QString)));
        // In place once the bus has answered a later call.
        bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping"));
    }

    // Failure text (empty: saved) of each request answered so far.
    const QMap<QString, QString>& received() const { return m_received; }

private slots:
    void answered(const QString& request, const QString& failure) { m_received.insert(request, failure); }

private:
    QMap<QString, QString> m_received;
};
