#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// The interface's symbols ("system images") as freedesktop symbolic icons, drawn recoloured to
// the foreground colour of the control that shows them. Main thread only.
class SystemImage {
public:
    SystemImage() = delete;

    // The icon-theme name for a symbol name ("camera.fill" gives "camera-photo-symbolic"); empty
    // for a symbol without one.
    static QString iconName(const QString& systemName);

    // The symbol at pixelSize × pixelSize points in color; a null pixmap when the theme has no
    // such icon. Cached.
    static QPixmap pixmap(const QString& systemName, const QColor& color, int pixelSize, qreal devicePixelRatio = 1.0);

    // Any pixmap with every pixel's colour replaced by color, its alpha kept.
    static QPixmap recolored(const QPixmap& mask, const QColor& color);
};
