#include "VivraAppUi/controls/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace {

// A dark blue line edged with white: whatever lies under the ring, the card or any colour of the
// gradient through it, one of the two stands out at least 3:1.
const QColor kRingColor(0, 56, 160);
const QColor kEdgeColor(255, 255, 255);

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr
        || key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_unknown;
}

// Qt marks a window with this attribute when Tab moves its focus; styles read it as
// QStyle::State_KeyboardFocusChange. Here it is also set by other keys and cleared by a press.
void setKeyboardDriven(QWidget* window, bool driven)
{
    if (!window || window->testAttribute(Qt::WA_KeyboardFocusChange) == driven)
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange, driven);
    // The focused control draws its outline, or a parent draws it around the control.
    window->update();
}

bool isTab(const QEvent* event)
{
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// A ring out of sight marks nothing. Qt's scroll area scrolls to the focus only when Tab moves it
// within the area, not when it enters from outside, nor when the ring appears on a focus already
// there; so each scroll area around the control brings it into view, the innermost first.
void bringIntoView(QWidget* control)
{
    if (!control || !control->isVisible())
        return;
    for (QWidget* above = control->parentWidget(); above && !above->isWindow(); above = above->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(above);
        if (area && area->widget() && area->widget()->isAncestorOf(control))
            area->ensureWidgetVisible(control);
    }
}

class Tracker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Tab decides on its key press below.
            if (!isTab(event) && !isModifier(static_cast<QKeyEvent*>(event)->key()))
                showRing(widget);
            break;
        case QEvent::KeyPress:
            if (isModifier(static_cast<QKeyEvent*>(event)->key()))
                break;
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab && isResting(widget)) {
                // The first Tab shows the unseen focus where the page put it (its first control)
                // instead of moving past it.
                showRing(widget);
                return true;
            }
            // A Tab that moves the focus brings the next control into view as it gets it.
            setKeyboardDriven(widget->window(), true);
            break;
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            remember(widget, reason);
            // Tab and Backtab come as keys. Qt also gives TabFocusReason when it moves the focus
            // off a control that hides, after a click as well, so only a shortcut counts here.
            if (reason == Qt::ShortcutFocusReason)
                setKeyboardDriven(widget->window(), true);
            // A focus that comes back with its window or from a closed menu stays where the
            // person left the page.
            if (FocusRing::isKeyboardDriven(widget) && reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason
                && reason != Qt::PopupFocusReason)
                bringIntoView(widget);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            setKeyboardDriven(widget->window(), false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A key drives the window: the focused control shows its ring, in view.
    static void showRing(QWidget* focused)
    {
        if (FocusRing::isKeyboardDriven(focused))
            return;
        setKeyboardDriven(focused->window(), true);
        if (focused->hasFocus())
            bringIntoView(focused);
    }

    // The focus the person chose in each window: by a click, by Tab while the keyboard drives the
    // window, or by a shortcut. A focus the application placed (at launch, on a new page) is not
    // chosen.
    void remember(QWidget* widget, Qt::FocusReason reason)
    {
        QWidget* window = widget->window();
        const bool keyed = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && FocusRing::isKeyboardDriven(widget);
        if (reason != Qt::MouseFocusReason && reason != Qt::ShortcutFocusReason && !keyed)
            return;
        if (!m_chosen.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] { m_chosen.remove(window); });
        m_chosen.insert(window, widget);
    }

    // widget has an unseen focus that nobody chose.
    bool isResting(const QWidget* widget) const
    {
        return widget->hasFocus() && !FocusRing::isKeyboardDriven(widget) && m_chosen.value(widget->window()) != widget;
    }

    QHash<const QWidget*, QPointer<QWidget>> m_chosen; // by window
};

} // namespace

void FocusRing::track()
{
    static QObject* tracker = nullptr;
    if (tracker || !qApp)
        return;
    tracker = new Tracker(qApp);
    qApp->installEventFilter(tracker);
    QObject::connect(tracker, &QObject::destroyed, [] { tracker = nullptr; });
}

bool FocusRing::isKeyboardDriven(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    return window && window->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool FocusRing::isShown(const QWidget* widget)
{
    return widget && widget->hasFocus() && isKeyboardDriven(widget);
}

void FocusRing::paint(QPainter& painter, const QRectF& rect, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    const QRectF outer = rect.adjusted(kWidth / 2, kWidth / 2, -kWidth / 2, -kWidth / 2);
    painter.setPen(QPen(kRingColor, kWidth));
    painter.drawRoundedRect(outer, radius, radius);
    const double inset = kWidth / 2 + 0.5;
    painter.setPen(QPen(kEdgeColor, 1));
    painter.drawRoundedRect(outer.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset), std::max(0.0, radius - inset));
    painter.restore();
}
