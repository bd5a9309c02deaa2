/*
 * Paints one filled circle in a fixed colour, centred in the widget. A one-pixel ring in the
 * stroke colour is added when the fill's lightness exceeds kRingThreshold. Its size hint follows
 * the widget's font.
 */
#include "VivraAppUi/controls/ColorDotView.h"

#include "shared/ColorMaths.h"

#include <QPainter>
#include <QPainterPath>

ColorDotView::ColorDotView(const platform::PlatformColor& color, const platform::PlatformColor& stroke, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_stroke(stroke)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool ColorDotView::hasRing() const
{
    return ColorMaths::lightness(m_color) > kRingThreshold;
}

QSize ColorDotView::sizeHint() const
{
    // An invisible "8" gives the dot its size, so it follows the surrounding font.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("8")), metrics.height());
}

void ColorDotView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle takes the smaller side: a 10 by 16 widget gets a 10-wide circle, 3 pixels down
    // from the top.
    const double side = std::min(width(), height());
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.toQColor());
    painter.drawEllipse(circle);
    if (hasRing()) {
        constexpr double kLineWidth = 1;
        QPen pen(m_stroke.toQColor(), kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Inset by half the line width, so the whole stroke lies inside the filled circle's edge.
        painter.drawEllipse(circle.adjusted(kLineWidth / 2, kLineWidth / 2, -kLineWidth / 2, -kLineWidth / 2));
    }
}
