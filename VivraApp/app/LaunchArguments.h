#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// What a plain `vivra` start asks for, decided before anything reaches a running instance: only a
// glowmesh: link, or nothing (come to the front), goes on; help is printed here, and anything else
// is a usage error.
class LaunchArguments {
public:
    enum class Action { open, help, usageError };

    // commandLine without the program name. Qt's own options (-platform NAME, -style=NAME, -reverse
    // …) are passed over: the application takes them once it exists, while this needs no display.
    static LaunchArguments parse(const QStringList& commandLine);
    // The help text: the usage of the window and of the two command-line actions.
    static QString helpText();

    Action action() const { return m_action; }
    // The link to open; empty for a plain start.
    QUrl url() const { return m_url; }
    // Why the arguments were refused (usageError only).
    QString errorText() const { return m_errorText; }

private:
    Action m_action = Action::open;
    QUrl m_url;
    QString m_errorText;
};
