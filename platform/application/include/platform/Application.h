#pragma once

#include <QObject>

class QWindow;

namespace platform {

// Application lifecycle notifications. They follow the Qt application state (Active → active,
// Inactive → inactive, Hidden and Suspended → background) and the windows: when every shown
// window is minimised, or once every window that was shown is hidden again, the user has left
// the application, which is background whatever Qt says (desktop Qt keeps a minimised or hidden
// application Active, or Inactive under X). They can also be sent by tests. Signals are emitted
// on the main thread.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Application();
    void followQtApplication();
    // Forgets the states and windows seen so far (between test cases).
    void startAfresh();
    void watchWindow(QWindow* window);
    static bool isApplicationWindow(const QWindow& window);
    // The state the Qt application and its windows give; applied only when it changes, so a
    // state set by hand stands until Qt or the windows really move.
    State followedState() const;
    void followedStateMayHaveChanged();

    State m_state = State::active;
    bool m_followingQt = false;
    int m_qtState = 0; // Qt::ApplicationState as last reported
    State m_lastFollowed = State::active;
    bool m_hadShownWindow = false; // a window of the application has been on screen
};

} // namespace platform
