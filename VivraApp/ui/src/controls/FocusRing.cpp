#include "VivraAppUi/controls/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace {

const QColor kRingColor(10, 132, 255);
const QColor kEdgeColor(255, 255, 255, 220);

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

class Tracker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            if (!isModifier(static_cast<QKeyEvent*>(event)->key()))
                setKeyboardDriven(static_cast<QWidget*>(watched)->window(), true);
            break;
        case QEvent::FocusIn:
            // Tab and Backtab come as keys. Qt also gives TabFocusReason when it moves the focus
            // off a control that hides, after a click as well, so only a shortcut counts here.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::ShortcutFocusReason)
                setKeyboardDriven(static_cast<QWidget*>(watched)->window(), true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            setKeyboardDriven(static_cast<QWidget*>(watched)->window(), false);
            break;
        default:
            break;
        }
        return false;
    }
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
