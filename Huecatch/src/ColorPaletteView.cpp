/*
 * Paints the colours it is given as equal horizontal stripes, with the first colour at the top;
 * setColors stores them and asks for a repaint.
 */
#include "Huecatch/ColorPaletteView.h"

#include <QPainter>

namespace Huecatch {

ColorPaletteView::ColorPaletteView(QWidget* parent)
    : QWidget(parent)
{
}

void ColorPaletteView::setColors(std::vector<platform::PlatformColor> colors)
{
    m_colors = std::move(colors);
    update();
}

void ColorPaletteView::paintEvent(QPaintEvent*)
{
    if (m_colors.empty())
        return;
    QPainter painter(this);
    // Stripes are fractional: three colours in 100 pixels are 33.3 pixels each.
    const double stripe = double(height()) / double(m_colors.size());
    for (std::size_t i = 0; i < m_colors.size(); ++i)
        painter.fillRect(QRectF(0, stripe * double(i), width(), stripe), m_colors[i].toQColor());
}

} // namespace Huecatch
