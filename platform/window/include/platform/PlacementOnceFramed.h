#pragma once

class QEvent;
class QWindow;

namespace platform::windowPlacement {

// A window placed before the window manager framed it learns its frame only later, and the frame
// may then push it past its screen's free area. Whether window must be placed again now: event is
// its first activation or move with the frame known (waitingForFrame is cleared then), and the
// framed window is not whole inside the area. Main thread only.
bool placeAgainOnceFramed(const QWindow* window, const QEvent& event, bool& waitingForFrame);

} // namespace platform::windowPlacement
