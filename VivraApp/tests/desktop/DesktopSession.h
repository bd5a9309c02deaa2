#pragma once

#include "shared/VivraBusName.h"

#include "shared/PreferenceKeys.h"
#include "shared/VivraPresetUserDefined.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <optional>

// What the desktop tests ask of the session: the running settings application on the test's bus,
// and the preset the home screen shows.
namespace desktop {

inline bool instanceRuns()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(QString::fromLatin1(VivraBusName::kServiceName));
}

// The process that owns the settings application's name, 0 when none.
inline qint64 instancePid()
{
    const QDBusReply<uint> reply = QDBusConnection::sessionBus().interface()->servicePid(QString::fromLatin1(VivraBusName::kServiceName));
    return reply.isValid() ? qint64(reply.value()) : 0;
}

// The page the running settings application shows, empty when none answers.
inline QString instancePage()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(VivraBusName::kServiceName),
                                                             QString::fromLatin1(VivraBusName::kObjectPath),
                                                             QString::fromLatin1(VivraBusName::kInterface), QStringLiteral("Page"));
    const QDBusReply<QString> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.isValid() ? reply.value() : QString();
}

// The program a process runs.
inline QString executableOf(qint64 pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

// The title of the generated preset the home screen shows in either appearance, if any.
inline std::optional<QString> homePresetTitle()
{
    static const QRegularExpression generated(QStringLiteral("^glowmesh-generated-[0-9a-f]{8}$"));
    loadUserPresets();
    for (const QString& name : {PreferenceKeys::preset.light.value(), PreferenceKeys::preset.dark.value()}) {
        if (generated.match(name).hasMatch()) {
            if (const auto preset = VivraPresetUserDefined::fromRawValue(name))
                return preset->title();
        }
    }
    return std::nullopt;
}

// This test's environment with the private display, and no desktop environment of the machine's:
// the opener takes its generic route, the one a session without a desktop environment takes.
inline QProcessEnvironment environmentWithDisplay(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG", "BROWSER"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// A session whose desktop hands links to gio, which reads quoted entries, as GNOME's does.
inline QProcessEnvironment withGnomeDesktop(QProcessEnvironment environment)
{
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    return environment;
}

// The program of a desktop entry's Exec key: quoted when its path holds a space.
inline QString execProgram(const QString& path)
{
    return path.contains(QLatin1Char(' ')) ? QLatin1Char('"') + path + QLatin1Char('"') : path;
}

} // namespace desktop
