/*
 * Decides, once a window's frame is known, whether the window must be placed again because its
 * frame does not fit the screen's available area.
 */
#include "platform/PlacementOnceFramed.h"

#include <QEvent>
#include <QScreen>
#include <QWindow>

namespace platform::windowPlacement {

bool placeAgainOnceFramed(const QWindow* window, const QEvent& event, bool& waitingForFrame)
{
    // Null frame margins mean the decorations are not known yet, so the check waits; the flag is
    // cleared only when it runs.
    if (!waitingForFrame || (event.type() != QEvent::WindowActivate && event.type() != QEvent::Move) || !window
        || window->frameMargins().isNull())
        return false;
    waitingForFrame = false;
    const QScreen* screen = window->screen();
    return screen && !screen->availableGeometry().contains(window->frameGeometry());
}

} // namespace platform::windowPlacement
