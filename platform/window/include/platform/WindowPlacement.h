#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where a top-level window goes in its screen's free area (the screen less the desktop's panels),
// given the frame the window manager draws around it. Rectangles are the window's content, as
// QWidget::setGeometry takes it; callable from any thread.
namespace platform::windowPlacement {

// How a window larger than the free area gives way.
enum class Shrink {
    eachSide,      // each side on its own, down to the minimum (a window that lays itself out anew)
    proportionally // both sides by one factor, down to the minimum's factor (a picture of a device)
};

// The size the window takes: preferred where it fits in the area with its frame, else smaller.
QSize fittedSize(const QRect& available, const QMargins& frame, QSize preferred, QSize minimum, Shrink shrink);

// The window of the given size centred in the area, or, given where its frame's top-left corner
// was, there, moved in just far enough to be whole inside the area. Where even that size does not
// fit, its top and left edges (the title bar) stay inside.
QRect placed(const QRect& available, const QMargins& frame, QSize size, std::optional<QPoint> frameTopLeft = std::nullopt);

} // namespace platform::windowPlacement
