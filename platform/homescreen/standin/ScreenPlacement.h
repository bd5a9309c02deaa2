#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the stand-in's window goes on its screen.
namespace screenPlacement {

// The window of a device screen of screenSize in the free area, inside the frame: the whole size
// where it fits, else smaller in proportion (down to half), so that all of the device is seen;
// exactSize (a size asked for) is kept as it is. Centred, or where the frame's top-left corner
// was, moved in just enough to be inside the area.
QRect opening(QSize screenSize, bool exactSize, const QRect& available, const QMargins& frame,
              std::optional<QPoint> frameTopLeft = std::nullopt);

} // namespace screenPlacement
