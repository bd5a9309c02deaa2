#include "platform/Application.h"

#include "platform/ProcessCached.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace platform {

Application& Application::instance()
{
    static Application* app = [] {
        auto* created = new Application; // lives for the process, like the platform's
        registerProcessCacheReset([created] { created->startAfresh(); });
        return created;
    }();
    app->followQtApplication();
    return *app;
}

Application::Application() = default;

void Application::startAfresh()
{
    // As a new process: active, and a window hidden by an earlier test case is not one the user
    // has left.
    m_state = State::active;
    m_hadShownWindow = false;
    const auto windows = QGuiApplication::topLevelWindows();
    for (const QWindow* window : windows)
        m_hadShownWindow = m_hadShownWindow || (window->isVisible() && isApplicationWindow(*window));
    m_lastFollowed = m_followingQt ? followedState() : State::active;
}

bool Application::isApplicationWindow(const QWindow& window)
{
    // Menus, tool tips and the like come and go with a window of these two kinds.
    const Qt::WindowType type = window.type();
    return type == Qt::Window || type == Qt::Dialog;
}

void Application::followQtApplication()
{
    if (m_followingQt)
        return;
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui)
        return;
    m_followingQt = true;
    m_qtState = QGuiApplication::applicationState();
    m_lastFollowed = followedState();
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        m_qtState = s;
        followedStateMayHaveChanged();
    });
    // New windows are met when they are shown; the filter only looks at the event type first.
    gui->installEventFilter(this);
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        watchWindow(window);
        m_hadShownWindow = m_hadShownWindow || (window->isVisible() && isApplicationWindow(*window));
    }
}

void Application::watchWindow(QWindow* window)
{
    // Minimising reaches a window only as this signal (no event), also when a program does it.
    connect(window, &QWindow::windowStateChanged, this, &Application::followedStateMayHaveChanged, Qt::UniqueConnection);
    connect(window, &QWindow::visibleChanged, this, &Application::followedStateMayHaveChanged, Qt::UniqueConnection);
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (!window->parent()) {
            watchWindow(window);
            if (isApplicationWindow(*window))
                m_hadShownWindow = true;
            // Shown from hidden: the window is visible only once this event is through.
            QMetaObject::invokeMethod(this, &Application::followedStateMayHaveChanged, Qt::QueuedConnection);
        }
    }
    return false;
}

Application::State Application::followedState() const
{
    if (m_qtState == Qt::ApplicationHidden || m_qtState == Qt::ApplicationSuspended)
        return State::background;
    bool anyShown = false;
    bool allMinimised = true;
    const auto windows = QGuiApplication::topLevelWindows();
    for (const QWindow* window : windows) {
        if (!window->isVisible() || !isApplicationWindow(*window))
            continue;
        anyShown = true;
        allMinimised = allMinimised && (window->windowStates() & Qt::WindowMinimized);
    }
    if (anyShown && allMinimised)
        return State::background;
    // Every window hidden, and the application still running: nobody can see it any more.
    if (!anyShown && m_hadShownWindow)
        return State::background;
    return m_qtState == Qt::ApplicationActive ? State::active : State::inactive;
}

void Application::followedStateMayHaveChanged()
{
    const State followed = followedState();
    if (followed == m_lastFollowed)
        return;
    m_lastFollowed = followed;
    setState(followed);
}

void Application::setState(State state)
{
    if (state == m_state)
        return;
    const State old = m_state;
    if (old == State::active)
        emit willResignActive();
    if (old == State::background)
        emit willEnterForeground();
    m_state = state;
    if (state == State::background)
        emit didEnterBackground();
    if (state == State::active)
        emit didBecomeActive();
    emit stateChanged(state);
}

} // namespace platform
