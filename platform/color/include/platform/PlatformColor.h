#pragma once

#include <QColor>

namespace platform {

// The platform colour: red, green, blue and alpha in extended sRGB, never clamped. QColor keeps
// extended values only as 16-bit floats, so it is used for painting alone.
struct PlatformColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static PlatformColor fromRgb(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    static PlatformColor fromQColor(const QColor& color);

    PlatformColor withAlpha(double a) const { return {red, green, blue, a}; }
    // Clamped to sRGB for painting.
    QColor toQColor() const;

    friend bool operator==(const PlatformColor&, const PlatformColor&) = default;
};

} // namespace platform
