#pragma once

#include <QObject>
#include <QDBusVariant>
#include <QVariant>

#include <optional>

// Follows the desktop's colour-scheme preference from the settings portal, where one runs on the
// session bus. Main thread only.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    explicit DesktopAppearance(QObject* parent = nullptr);

    // Asks the portal once and then listens; does nothing without a portal.
    void start();

signals:
    // dark is the desktop's preference: true for "prefer dark", false otherwise.
    void schemeChanged(bool dark);

private slots:
    // A slot because the bus only connects signals to slots by name.
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void apply(const QVariant& value);
};
