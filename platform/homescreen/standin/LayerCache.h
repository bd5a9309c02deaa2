#pragma once

#include <QPixmap>

#include <functional>

class QPainter;
class QWidget;

// A layer that changes far less often than the wallpaper under it, kept as a pixmap in device
// pixels: it is painted again only after invalidate() or when the widget's size or device pixel
// ratio has changed, and otherwise drawn as it is under every new wallpaper frame.
class LayerCache {
public:
    void invalidate() { m_valid = false; }

    // Draws the layer of `widget` at its origin, first painting it with `paint` if it is stale.
    // An `opaque` layer starts from black instead of transparent and is then copied, not blended.
    void draw(QPainter& painter, const QWidget& widget, const std::function<void(QPainter&)>& paint, bool opaque = false);

private:
    QPixmap m_pixmap;
    bool m_valid = false;
};
