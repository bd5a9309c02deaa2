/*
 * Paints the layer into a cached pixmap only when it is invalid or the size or ratio changed, then
 * blits it.
 */
#include "LayerCache.h"

#include <QPainter>
#include <QWidget>

void LayerCache::draw(QPainter& painter, const QWidget& widget, const std::function<void(QPainter&)>& paint, bool opaque)
{
    const qreal ratio = widget.devicePixelRatioF();
    // Example: a 390x844 widget at ratio 3 needs a 1170x2532 pixmap.
    const QSize pixels = widget.size() * ratio;
    if (pixels.isEmpty())
        return;
    if (!m_valid || m_pixmap.size() != pixels || m_pixmap.devicePixelRatio() != ratio) {
        m_pixmap = QPixmap(pixels);
        m_pixmap.setDevicePixelRatio(ratio);
        m_pixmap.fill(opaque ? Qt::black : Qt::transparent);
        QPainter layer(&m_pixmap);
        // A pixmap painter does not take the widget's font or text colour, so both are set here.
        layer.setFont(widget.font());
        layer.setPen(widget.palette().color(QPalette::WindowText));
        paint(layer);
        m_valid = true;
    }
    painter.drawPixmap(QPointF(0, 0), m_pixmap);
}
