/*
 * An application-wide event filter that swallows input aimed at any widget of one top-level window
 * while the object exists. The constructor installs the filter and the destructor removes it.
 */
#include "window/UserInteractionBlocker_p.h"

#include <QApplication>
#include <QEvent>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

} // namespace

UserInteractionBlocker::UserInteractionBlocker(QWidget* window)
    : m_window(window)
{
    qApp->installEventFilter(this);
}

UserInteractionBlocker::~UserInteractionBlocker()
{
    qApp->removeEventFilter(this);
}

bool UserInteractionBlocker::eventFilter(QObject* watched, QEvent* event)
{
    // Non-input events, events for non-widgets and every event once the watched window is
    // destroyed (the QPointer turns null) pass through.
    if (!isUserInput(event->type()) || !m_window || !watched->isWidgetType())
        return false;
    // Returning true stops delivery; children match through window(), so the whole window is
    // covered.
    return static_cast<QWidget*>(watched)->window() == m_window;
}
