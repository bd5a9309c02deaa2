#pragma once

#include "shared/VivraBusName.h"

#include <QDBusContext>
#include <QObject>
#include <QSet>
#include <QUrl>

// One settings application per session. The first `vivra` owns VivraBusName::kServiceName on the
// session bus; a later one hands its link (or a request to come to the front) to it and exits.
// Only callers of the same user are heard; others get an access-denied error. Main thread only.
class SingleInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "xy.halcyra.Vivra.Application")

public:
    enum class Role {
        primary,    // this process is the session's instance
        secondary,  // another process is; forward to it
        standalone, // no session bus: nobody to forward to and nobody to hear from
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Registers this process as the session's instance unless another already is.
    Role claim();

    // Hands url to the session's instance; false when none answers. Callable from any thread.
    static bool forwardURL(const QUrl& url);
    // Asks the session's instance to come to the front; false when none answers.
    static bool activateRunning();

    // Tells the sender of a create-preset link how it went (failure empty when the preset was
    // saved and chosen), when the link carries a request and this is the session's instance: the
    // bus signal CreatePresetAnswer::kSignal of this object.
    void answerCreatePreset(const QUrl& link, const QString& failure);

public slots:
    // Called over the bus.
    Q_SCRIPTABLE void OpenURL(const QString& url);
    Q_SCRIPTABLE void Activate();
    // The page of the panel in front, in the words of the navigate links: "root", "preset",
    // "preset/lock-screen" or "more" (scripts and tests ask).
    Q_SCRIPTABLE QString Page() const;

signals:
    // In this process only: the object's signals are not relayed to the bus, whose types they
    // need not have.
    void urlReceived(const QUrl& url);
    void activateRequested();

private:
    // True outside a bus call; a caller of another user is answered with an error.
    bool callerIsTrusted() const;

    bool m_registered = false;
    // The users whose calls were refused: each is logged once, so that a flood of calls cannot
    // flood the log. Unknown users count as one.
    mutable QSet<qint64> m_refusedUsers;
};
