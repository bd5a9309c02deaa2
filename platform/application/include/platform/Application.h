#pragma once

#include <QObject>

namespace platform {

// Application lifecycle notifications. They follow the Qt application state (Active → active,
// Inactive → inactive, Hidden and Suspended → background) and can be sent by tests.
// Signals are emitted on the main thread.
class Application : public QObject {
    Q_OBJECT
public:
    enum class State { active, inactive, background };

    // Main thread only. Created on first use; follows the Qt application once one exists.
    static Application& instance();

    State state() const { return m_state; }
    // Moves to state and emits the notifications of that move, as the platform would.
    void setState(State state);

signals:
    void didEnterBackground();
    void willEnterForeground();
    void didBecomeActive();
    void willResignActive();
    void stateChanged(platform::Application::State state);

private:
    Application();
    void followQtApplication();

    State m_state = State::active;
    bool m_followingQt = false;
};

} // namespace platform
