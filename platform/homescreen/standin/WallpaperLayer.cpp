/*
 * Serves as the background layer of a screen. It draws either a static image or a built-in
 * gradient through a LayerCache, and stretches every child widget over its own rectangle. A new
 * image invalidates the cache, so the next paint redraws the background. Children are refitted on
 * resize, after being added (deferred) and on polish.
 */
#include "WallpaperLayer.h"

#include <QChildEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

WallpaperLayer::WallpaperLayer(QWidget* parent)
    : QWidget(parent)
{
    // The cached background always covers the whole widget, so Qt skips clearing it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WallpaperLayer::setStaticImage(const QImage& image, bool dark)
{
    m_image = image;
    m_dark = dark;
    // This must come before update(), or the next paint could reuse the old cached background.
    m_cache.invalidate();
    update();
}

void WallpaperLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The cache is handed paintBackground as the drawing to keep and replay.
    m_cache.draw(painter, *this, [this](QPainter& layer) { paintBackground(layer); }, true);
}

void WallpaperLayer::paintBackground(QPainter& painter)
{
    if (!m_image.isNull()) {
        // Fill the screen and crop the overhang, as the device does with a wallpaper.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        // The image is centred after scaling to cover the widget. A 1000×1000 image on 390×844
        // scales to 844×844 and starts at x −227, so equal parts are cropped left and right.
        const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
        return;
    }
    // With no image, the gradient colours depend only on m_dark.
    QLinearGradient base(0, 0, width() * 0.3, height());
    base.setColorAt(0, m_dark ? QColor(18, 24, 58) : QColor(160, 196, 255));
    base.setColorAt(1, m_dark ? QColor(48, 16, 64) : QColor(255, 204, 222));
    painter.fillRect(rect(), base);
    QRadialGradient glow(width() * 0.75, height() * 0.3, width() * 0.8);
    glow.setColorAt(0, m_dark ? QColor(70, 60, 140, 150) : QColor(255, 255, 255, 140));
    glow.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), glow);
}

void WallpaperLayer::resizeEvent(QResizeEvent*)
{
    // Each child tracks the layer's size as it changes.
    fitChildren();
}

void WallpaperLayer::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // A child being added may still be under construction, so it is fitted once the event loop
    // comes round; a polished child is complete.
    if (event->type() == QEvent::ChildAdded)
        QMetaObject::invokeMethod(this, &WallpaperLayer::fitChildren, Qt::QueuedConnection);
    else if (event->type() == QEvent::ChildPolished)
        fitChildren();
}

void WallpaperLayer::fitChildren()
{
    // Only QWidget children are resized; any other QObject child is skipped.
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setGeometry(rect());
}
