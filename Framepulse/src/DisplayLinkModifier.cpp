#include "Framepulse/DisplayLinkModifier.h"

#include <QEvent>
#include <QWidget>

DisplayLinkModifier::DisplayLinkModifier(bool scheduleToMainThread, std::function<void()> callback, QObject* parent)
    : QObject(parent)
    , m_context(DisplayLinkModifierContext::create(scheduleToMainThread, std::move(callback)))
{
    m_link.delegatingObject(m_context);
}

DisplayLinkModifier::~DisplayLinkModifier()
{
    // Blocks already queued on the main thread keep the context alive; they must not call into
    // what the callback captured, which usually goes away with the widget.
    m_context->setCallback({});
}

QWidget* DisplayLinkModifier::body(QWidget* content)
{
    if (!content)
        return content;
    if (!parent())
        setParent(content);
    content->installEventFilter(this);
    return content;
}

bool DisplayLinkModifier::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        m_link.delegatingObject(m_context);
        break;
    case QEvent::Hide:
        m_link.delegatingObject({});
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
