#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

#include <cstdlib>
#include <unistd.h>
#include <vector>

// What the benchmarks share: a private session bus and private folders.
namespace bench {

// Without a session bus, runs this program again under dbus-run-session and does not return; the
// private bus keeps the benchmark's notifications and services away from the desktop's.
inline void runUnderPrivateBusIfNone(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || qEnvironmentVariableIsSet("VIVRA_BENCH_UNDER_BUS"))
        return;
    setenv("VIVRA_BENCH_UNDER_BUS", "1", 1);
    std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("dbus-run-session", args.data());
    std::exit(1);
}

// HOME, the XDG folders and the presets root inside `root`, so that nothing of the user's is read
// or written: as variables of `environment` (for a child), made as folders.
inline void usePrivateFolders(const QString& root, QProcessEnvironment& environment)
{
    for (const char* sub : {"home", "config", "data", "cache"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("VIVRA_JBROOT_PREFIX"), root + QStringLiteral("/jb"));
}

// The same for this process and the children it starts from now on.
inline void usePrivateFolders(const QString& root)
{
    QProcessEnvironment environment;
    usePrivateFolders(root, environment);
    for (const QString& name : environment.keys())
        qputenv(qPrintable(name), environment.value(name).toUtf8());
}

} // namespace bench
