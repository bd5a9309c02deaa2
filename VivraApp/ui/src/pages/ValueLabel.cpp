/*
 * Draws a picker's value text so that a change rolls the old text up and out while the new one
 * rises in, both driven by one spring's progress from 0 to 1. Each spring tick asks for a new size
 * and a repaint, so the width and the painted texts move together.
 */
#include "pages/ValueLabel_p.h"

#include "VivraAppUi/animation/SpringValue.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ValueLabel::ValueLabel(double response, double dampingFraction, QWidget* parent)
    : QWidget(parent)
    , m_progress(new SpringValue(1, response, dampingFraction, this))
{
    connect(m_progress, &SpringValue::valueChanged, this, [this] {
        updateGeometry();
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ValueLabel::setText(const QString& text, bool animated)
{
    if (text == m_text)
        return;
    m_previous = m_text;
    m_text = text;
    setAccessibleName(text);
    // The first text has no old text to roll out, so the roll restarts from 0 only when there is
    // one.
    if (animated && !m_previous.isEmpty()) {
        m_progress->setCurrent(0);
        m_progress->setTarget(1);
    } else {
        m_progress->setTarget(1, false);
    }
    updateGeometry();
    update();
}

int ValueLabel::textWidth(const QString& text) const
{
    return QFontMetrics(font()).horizontalAdvance(text);
}

QSize ValueLabel::sizeHint() const
{
    // Blends the two widths by progress; at t = 0.25, from a 40 px text to an 80 px one, the hint
    // is 40·0.75 + 80·0.25 = 50 px, rounded up, and the clamp keeps a spring overshoot from
    // stretching past either text.
    const double t = std::clamp(m_progress->value(), 0.0, 1.0);
    const double width = textWidth(m_previous) * (1 - t) + textWidth(m_text) * t;
    return {int(std::ceil(width)), QFontMetrics(font()).height()};
}

void ValueLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setClipRect(rect());
    const double t = std::clamp(m_progress->value(), 0.0, 1.0);
    const double h = height();
    const int flags = Qt::AlignRight | Qt::AlignVCenter;
    if (t < 1 && !m_previous.isEmpty()) {
        painter.setOpacity(1 - t);
        painter.drawText(QRectF(rect()).translated(0, -t * h * 0.6), flags, m_previous);
    }
    painter.setOpacity(t);
    painter.drawText(QRectF(rect()).translated(0, (1 - t) * h * 0.6), flags, m_text);
}
