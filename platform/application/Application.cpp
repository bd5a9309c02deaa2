#include "platform/Application.h"

#include <QGuiApplication>

namespace platform {

Application& Application::instance()
{
    static Application* app = new Application; // lives for the process, like the platform's
    app->followQtApplication();
    return *app;
}

Application::Application() = default;

void Application::followQtApplication()
{
    if (m_followingQt)
        return;
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui)
        return;
    m_followingQt = true;
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        switch (s) {
        case Qt::ApplicationActive:
            setState(State::active);
            break;
        case Qt::ApplicationInactive:
            setState(State::inactive);
            break;
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended:
            setState(State::background);
            break;
        }
    });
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
