#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

// A placeholder application icon: a rounded square in two tones with a white theme glyph.
struct AppIcon {
    QString label;
    QString glyph; // freedesktop icon name
    QColor top;
    QColor bottom;
};

class AppIconPainter {
public:
    static void paint(QPainter& painter, const QRectF& square, const AppIcon& icon);
};
