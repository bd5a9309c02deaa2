#pragma once

#include <QObject>
#include <QDBusMessage>
#include <QVariant>

#include <optional>

// Follows the desktop's colour-scheme preference from the settings portal, where one runs on the
// session bus. Main thread only.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    explicit DesktopAppearance(QObject* parent = nullptr);

    enum class Start { readAndListen, listen };
    // Asks the portal once (readAndListen) and listens; does nothing without a portal.
    void start(Start start = Start::readAndListen);

signals:
    // dark is the desktop's preference: true for "prefer dark", false otherwise.
    void schemeChanged(bool dark);

private slots:
    // A slot because the bus only connects signals to slots by name; it takes the whole message
    // so that any form of the value arrives.
    void settingChanged(const QDBusMessage& message);

private:
    void apply(const QVariant& value);
};
