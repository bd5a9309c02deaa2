/*
 * Chooses the window size, either exact or fitted proportionally down to half the device size,
 * then positions it inside the free area through the platform placement routines.
 */
#include "ScreenPlacement.h"

#include "platform/WindowPlacement.h"

namespace screenPlacement {

QRect opening(QSize screenSize, bool exactSize, const QRect& available, const QMargins& frame, std::optional<QPoint> frameTopLeft)
{
    namespace placement = platform::windowPlacement;
    const QSize size = exactSize
        ? screenSize
        : placement::fittedSize(available, frame, screenSize, screenSize / 2, placement::Shrink::proportionally);
    return placement::placed(available, frame, size, frameTopLeft);
}

} // namespace screenPlacement
