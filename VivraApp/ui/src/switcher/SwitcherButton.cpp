/*
 * Provides a fixed-size button that draws a row of system symbols. Each symbol is painted through
 * AccentOrFrosted with its own opacity, with a focus ring when one is shown. The owner sets the
 * accent colour, the accent mix and the per-symbol opacities. Each setter repaints only when its
 * value actually changes.
 */
#include "VivraAppUi/switcher/SwitcherButton.h"

#include "VivraAppUi/window/AccentOrFrosted.h"
#include "VivraAppUi/controls/FocusRing.h"
#include "VivraAppUi/controls/SystemImage.h"

#include <QPainter>

namespace {

constexpr double kPressedOpacity = 0.5;

} // namespace

SwitcherButton::SwitcherButton(std::vector<QString> systemImages, QMargins insets, QWidget* parent)
    : QAbstractButton(parent)
    , m_systemImages(std::move(systemImages))
    , m_opacities(m_systemImages.size(), 1.0)
    , m_insets(insets)
{
    FocusRing::track();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitcherButton::setLook(const QColor& accent, double accentMix)
{
    if (accent == m_accent && accentMix == m_accentMix)
        return;
    m_accent = accent;
    m_accentMix = accentMix;
    update();
}

void SwitcherButton::setSymbolOpacity(int index, double opacity)
{
    // at() throws std::out_of_range for an index past the last symbol.
    if (m_opacities.at(index) == opacity)
        return;
    m_opacities.at(index) = opacity;
    update();
}

QSize SwitcherButton::sizeHint() const
{
    // With two symbols the width is 2·kSymbolSize + kSymbolSpacing + 8 before the insets are
    // added.
    const int n = int(m_systemImages.size());
    // A little room on every side for the shadow and the focus ring.
    return QSize(n * kSymbolSize + (n - 1) * kSymbolSpacing + 8, kSymbolSize + 8).grownBy(m_insets);
}

void SwitcherButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the pressed dimming also applies to the shadow, the colours
    // and the focus ring.
    if (isDown())
        painter.setOpacity(kPressedOpacity);
    // The 4-pixel inset on each side is the 8 added in sizeHint; the focus ring is drawn back out
    // over it.
    const QRect content = rect().marginsRemoved(m_insets).adjusted(4, 4, -4, -4);
    // Bottom-aligned, like the row of labels it stands for.
    int x = content.left();
    const int y = content.bottom() + 1 - kSymbolSize;
    for (size_t i = 0; i < m_systemImages.size(); ++i) {
        // Rendered in white as a mask; AccentOrFrosted supplies the real colours.
        const QPixmap mask = SystemImage::pixmap(m_systemImages[i], Qt::white, kSymbolSize, devicePixelRatioF());
        AccentOrFrosted::paint(painter, mask, QPointF(x, y), m_accent, m_accentMix, m_opacities[i]);
        x += kSymbolSize + kSymbolSpacing;
    }
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(content).adjusted(-4, -4, 4, 4), 6);
}
