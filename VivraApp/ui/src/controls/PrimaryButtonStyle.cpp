#include "VivraAppUi/controls/PrimaryButtonStyle.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kFocusRingAlpha = 0.45;
constexpr double kFocusRingRadius = 8;

} // namespace

PrimaryButtonStyle::PrimaryButtonStyle(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

void PrimaryButtonStyle::paintFocusRing(QPainter& painter, const QRectF& rect, const QColor& foreground)
{
    QColor color = foreground;
    color.setAlphaF(color.alphaF() * kFocusRingAlpha);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), kFocusRingRadius, kFocusRingRadius);
    painter.restore();
}

void PrimaryButtonStyle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.save();
    painter.setOpacity(labelOpacity());
    paintLabel(painter, rect());
    painter.restore();
    if (showsFocusRing())
        paintFocusRing(painter, QRectF(rect()), palette().color(QPalette::WindowText));
}

void PrimaryButtonStyle::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
}

void PrimaryButtonStyle::markKeyboardFocus()
{
    if (!m_keyboardFocus) {
        m_keyboardFocus = true;
        update();
    }
}

void PrimaryButtonStyle::keyPressEvent(QKeyEvent* event)
{
    markKeyboardFocus();
    QAbstractButton::keyPressEvent(event);
}
