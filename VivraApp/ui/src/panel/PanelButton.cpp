/*
 * A focusable button whose label and system symbol are painted centred as one group, the symbol
 * before or after the text by its placement, in a colour set from outside. Its content fades with
 * setContentOpacity and drops to half opacity while pressed; a focus ring, when shown, wraps only
 * the group with 10 px of padding on each side. The setters repaint only on a real change.
 */
#include "VivraAppUi/panel/PanelButton.h"

#include "VivraAppUi/controls/FocusRing.h"
#include "VivraAppUi/controls/SystemImage.h"
#include "VivraAppUi/controls/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kPressedOpacity = 0.5;
constexpr int kFocusPadding = 10;

} // namespace

PanelButton::PanelButton(const QString& text, const QString& systemImage, SymbolPlacement placement, QWidget* parent)
    : QAbstractButton(parent)
    , m_systemImage(systemImage)
    , m_placement(placement)
{
    setText(text);
    setAccessibleName(text);
    setFont(TextStyle::font(TextStyle::Role::body));
    FocusRing::track();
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
    // A faded-out button paints nothing, its focus ring included.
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
    // Centres text, spacing and symbol as one run: a 200 px button with a 120 px run starts it at
    // x = 40.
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
    if (FocusRing::isShown(this)) {
        // Around the label and its symbol, which is all of the button that shows.
        const double left = std::max(0.0, (width() - total) / 2.0 - kFocusPadding);
        FocusRing::paint(painter, QRectF(left, 4, std::min(double(width()), total + 2.0 * kFocusPadding), height() - 8));
    }
}
