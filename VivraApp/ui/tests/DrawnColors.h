#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

// What a widget looks like as drawn, for the cases where the colour a palette holds is not the
// colour that reaches the screen.

// The widget as painted, over its own window background.
inline QImage drawn(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline bool isNear(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of image lie within tolerance of color in every channel (alpha ignored).
inline int pixelsNear(const QImage& image, const QColor& color, int tolerance = 24)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (isNear(QColor(line[x]), color, tolerance))
                ++count;
        }
    }
    return count;
}

// color, with its own alpha times opacity, over an opaque background, as a painter composes it.
inline QColor over(const QColor& color, const QColor& background, double opacity = 1.0)
{
    opacity *= color.alphaF();
    auto mix = [&](int c, int b) { return int(c * opacity + b * (1 - opacity) + 0.5); };
    return QColor(mix(color.red(), background.red()), mix(color.green(), background.green()),
                  mix(color.blue(), background.blue()));
}
