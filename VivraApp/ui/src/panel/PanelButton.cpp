#include "VivraAppUi/panel/PanelButton.h"

#include "VivraAppUi/controls/SystemImage.h"
#include "VivraAppUi/controls/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kPressedOpacity = 0.5;

} // namespace

PanelButton::PanelButton(const QString& text, const QString& systemImage, SymbolPlacement placement, QWidget* parent)
    : QAbstractButton(parent)
    , m_systemImage(systemImage)
    , m_placement(placement)
{
    setText(text);
    setAccessibleName(text);
    setFont(TextStyle::font(TextStyle::Role::body));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelButton::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PanelButton::setContentOpacity(double opacity)
{
    if (opacity == m_contentOpacity)
        return;
    m_contentOpacity = opacity;
    update();
}

QSize PanelButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int symbol = metrics.height();
    return QSize(metrics.horizontalAdvance(text()) + kSpacing + symbol + 16, metrics.height() + 2 * kVerticalPadding);
}

void PanelButton::paintEvent(QPaintEvent*)
{
    if (m_contentOpacity <= 0.001)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_contentOpacity * (isDown() ? kPressedOpacity : 1.0));
    const QFontMetrics metrics(font());
    const int symbolSize = TextStyle::pixelSize(TextStyle::Role::body) + 2;
    const QPixmap symbol = SystemImage::pixmap(m_systemImage, m_color, symbolSize, devicePixelRatioF());
    const int textWidth = metrics.horizontalAdvance(text());
    const int total = textWidth + kSpacing + symbolSize;
    int x = (width() - total) / 2;
    const int symbolY = (height() - symbolSize) / 2;
    const QRect textRect(0, 0, textWidth, height());
    painter.setFont(font());
    painter.setPen(m_color);
    if (m_placement == SymbolPlacement::leading) {
        painter.drawPixmap(x, symbolY, symbol);
        x += symbolSize + kSpacing;
        painter.drawText(textRect.translated(x, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    } else {
        painter.drawText(textRect.translated(x, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += textWidth + kSpacing;
        painter.drawPixmap(x, symbolY, symbol);
    }
    if (hasFocus()) {
        QColor ring = m_color;
        ring.setAlphaF(0.6);
        painter.setOpacity(m_contentOpacity);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        const QRectF focus((width() - total) / 2.0 - 8, 6, total + 16, height() - 12);
        painter.drawRoundedRect(focus, 8, 8);
    }
}
