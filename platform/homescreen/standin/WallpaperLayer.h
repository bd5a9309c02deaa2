#pragma once

#include "LayerCache.h"

#include <QImage>
#include <QWidget>

// The background layer of one screen. It paints the static wallpaper and keeps every child (a
// plug-in's animated wallpaper) at its own full size, so a child covers the static image.
class WallpaperLayer : public QWidget {
    Q_OBJECT
public:
    explicit WallpaperLayer(QWidget* parent = nullptr);

    // A null image shows the built-in gradient of the dark or light appearance.
    void setStaticImage(const QImage& image, bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void fitChildren();
    void paintBackground(QPainter& painter);

    QImage m_image;
    bool m_dark = false;
    LayerCache m_cache; // drawn under every frame of an animated wallpaper
};
