/*
 * Converts between PlatformColor and QColor; only the direction back to QColor clamps channels.
 */
#include "platform/PlatformColor.h"

#include <algorithm>

namespace platform {

PlatformColor PlatformColor::fromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

QColor PlatformColor::toQColor() const
{
    // Extended values such as a red of 1.2 or -0.1 become 1.0 and 0.0.
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(unit(red)), float(unit(green)), float(unit(blue)), float(unit(alpha)));
}

} // namespace platform
