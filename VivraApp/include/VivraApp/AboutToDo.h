#pragma once

#include "platform/Throttle.h"

#include <QObject>

#include <chrono>
#include <memory>

// The two pending confirmation flags. Every write of either, whatever the value, restarts a
// one-shot 30-second timer that clears both, so they fall back to false once nothing has touched
// them for 30 seconds. Main thread only.
class AboutToDo : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAboutToDo READ isAboutToDo WRITE setIsAboutToDo NOTIFY isAboutToDoChanged)
    Q_PROPERTY(bool isReadyToDo READ isReadyToDo WRITE setIsReadyToDo NOTIFY isReadyToDoChanged)

public:
    static constexpr std::chrono::milliseconds kCancelInterval{30000};

    // The process's instance, created on first use (no timer runs yet) and kept for its life.
    static AboutToDo& shared();

    // cancelTimer is any one-shot timer of the main event loop (tests hand in one on a test clock).
    explicit AboutToDo(std::unique_ptr<platform::ThrottleTimer> cancelTimer = std::make_unique<platform::EventLoopThrottleTimer>(),
                       QObject* parent = nullptr);
    ~AboutToDo() override;

    // The user asked to switch the wallpaper on or off.
    bool isAboutToDo() const { return m_state.isAboutToDo; }
    void setIsAboutToDo(bool value);
    // The wallpaper is off and switching it on is offered.
    bool isReadyToDo() const { return m_state.isReadyToDo; }
    void setIsReadyToDo(bool value);

    void restartCancelTimer();
    bool isCancelTimerRunning() const { return m_state.isCancelTimerRunning; }

signals:
    void isAboutToDoChanged(bool value);
    void isReadyToDoChanged(bool value);

private:
    void cancelTimerFired();
    // Back to the values of a new instance, no timer running (the shared one, between test cases).
    void startAfresh();

    // Owned, so a fire never reaches a destroyed instance.
    std::unique_ptr<platform::ThrottleTimer> m_cancelTimer;
    // What a new instance starts with; startAfresh assigns a fresh one.
    struct State {
        bool isCancelTimerRunning = false;
        bool isAboutToDo = false;
        bool isReadyToDo = false;
    };
    State m_state;
};
