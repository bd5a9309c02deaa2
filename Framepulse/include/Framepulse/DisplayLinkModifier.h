#pragma once

#include "Framepulse/DisplayLink.h"
#include "Framepulse/DisplayLinkModifierContext.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

// Offers the frame clock to a widget: while the widget is shown its callback runs once per
// tick; hiding it clears the delegate, while the subscription stays as long as the modifier.
// Destroying the modifier drops the callback, so main-thread blocks still queued call nothing;
// a callback that runs on the driver's queue may still be running then and must not borrow
// the widget. Main thread only.
class DisplayLinkModifier : public QObject {
    Q_OBJECT
public:
    DisplayLinkModifier(bool scheduleToMainThread, std::function<void()> callback,
                        QObject* parent = nullptr);
    ~DisplayLinkModifier() override;

    // Attaches the appear and disappear actions to content. Without a parent of its own the
    // modifier becomes content's child, so the widget owns it. Returns content.
    QWidget* body(QWidget* content);

    const DisplayLink& link() const { return m_link; }
    const std::shared_ptr<DisplayLinkModifierContext>& context() const { return m_context; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DisplayLink m_link;
    const std::shared_ptr<DisplayLinkModifierContext> m_context;
};
