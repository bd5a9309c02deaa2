/*
 * Sizes and positions a top-level window's content so that, with its frame added, it fits the free
 * area. fittedSize shrinks the preferred size, and placed centres or pulls in the framed rectangle
 * and returns the content rectangle inside it.
 */
#include "platform/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace platform::windowPlacement {

QSize fittedSize(const QRect& available, const QMargins& frame, QSize preferred, QSize minimum, Shrink shrink)
{
    const QRect room = available.marginsRemoved(frame);
    // Keeps the clamp bounds ordered, as std::clamp needs the low bound not above the high one.
    minimum = minimum.boundedTo(preferred);
    if (shrink == Shrink::eachSide)
        return {std::clamp(room.width(), minimum.width(), preferred.width()), std::clamp(room.height(), minimum.height(), preferred.height())};
    // An empty preferred size would divide by zero below.
    if (preferred.isEmpty())
        return preferred;
    const double fits = std::min(double(room.width()) / preferred.width(), double(room.height()) / preferred.height());
    const double least = std::max(double(minimum.width()) / preferred.width(), double(minimum.height()) / preferred.height());
    // Never above 1, so a window is never enlarged. For example, room 1366×768 and preferred
    // 390×844 give about 0.91, hence 354×768.
    const double factor = std::clamp(fits, least, 1.0);
    // Rounded down, so that a size that just fits stays inside (the side that set the factor
    // comes out whole, not a hair below).
    const auto scaled = [factor](int side) { return std::max(1, int(std::floor(side * factor + 1e-9))); };
    return {scaled(preferred.width()), scaled(preferred.height())};
}

QRect placed(const QRect& available, const QMargins& frame, QSize size, std::optional<QPoint> frameTopLeft)
{
    const QSize framed = size.grownBy(frame);
    QPoint corner = frameTopLeft.value_or(QPoint(available.x() + (available.width() - framed.width()) / 2,
                                                 available.y() + (available.height() - framed.height()) / 2));
    // The max is applied last, so a window wider than the area keeps its left edge inside.
    corner.setX(std::max(available.left(), std::min(corner.x(), available.x() + available.width() - framed.width())));
    corner.setY(std::max(available.top(), std::min(corner.y(), available.y() + available.height() - framed.height())));
    return {corner + QPoint(frame.left(), frame.top()), size};
}

} // namespace platform::windowPlacement
