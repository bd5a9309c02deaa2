#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace platform::testing {

// A private message bus that admits every user, for tests of callers of another user: the
// session bus of a test admits only its own. The bus ends with this object.
class MultiUserBus {
public:
    // The user a caller of another user runs as.
    static constexpr unsigned kOtherUserId = 65534;

    MultiUserBus();
    ~MultiUserBus();

    MultiUserBus(const MultiUserBus&) = delete;
    MultiUserBus& operator=(const MultiUserBus&) = delete;

    // Empty when the bus did not start; why() says why.
    const QString& address() const { return m_address; }
    const QString& why() const { return m_why; }

    // Why a call as kOtherUserId cannot be made here (this process cannot switch user), or
    // nothing.
    static QString cannotSwitchUser();

    struct Call {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs dbus-send with arguments on this bus, as this user or as kOtherUserId.
    Call send(const QStringList& arguments, bool asOtherUser) const;

private:
    QProcess m_daemon;
    QString m_configPath;
    QString m_address;
    QString m_why;
};

} // namespace platform::testing
