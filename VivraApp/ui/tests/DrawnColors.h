#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <QHash>

#include <algorithm>
#include <cmath>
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

inline double relativeLuminance(QRgb rgb)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// The contrast ratio of two opaque colours, 1 to 21.
inline double contrast(QRgb a, QRgb b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The colour most pixels of image have: the background of a text or a symbol.
inline QRgb commonest(const QImage& image)
{
    QHash<QRgb, int> counts;
    const QImage argb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

// The pixel of image that stands out most against background: the ink of a text or symbol.
inline QRgb inkOn(const QImage& image, QRgb background)
{
    const QImage argb = image.convertToFormat(QImage::Format_RGB32);
    QRgb ink = background;
    double best = 1;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const double c = contrast(line[x], background);
            if (c > best) {
                best = c;
                ink = line[x];
            }
        }
    }
    return ink | 0xff000000u;
}
