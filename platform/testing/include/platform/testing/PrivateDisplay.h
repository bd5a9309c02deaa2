#pragma once

#include <QProcess>
#include <QString>

namespace platform::testing {

// An X server of the test's own (Xvfb), for what only runs in a desktop session (the desktop's
// opener hands links to their handler only where there is a display) or needs a real window
// system (windows mapped and unmapped). Ended with the test.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();

    // Starts the server and waits until it names its display; false (with the reason in error())
    // when it could not.
    bool start();
    // ":N", once started.
    QString name() const { return m_name; }
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_name;
    QString m_error;
};

} // namespace platform::testing
