#pragma once

#include <cstddef>

// The frame clock queues every tick for its subscriber and never merges them, so a view whose
// frames take longer than the clock's interval would collect ticks without end (memory, and a
// lag that only grows). A tick that finds another already queued behind it is skipped: the newer
// one does the same work a moment later. So at most one tick waits behind a slow vsync(), at
// whatever rate the clock runs, and a subscriber that keeps up never skips. Counting the ticks
// really queued needs no guess at the clock's interval, which follows the screen.
namespace TickBacklog {

// Whether a tick with ticksQueuedBehind newer ticks waiting behind it runs.
inline bool admits(std::size_t ticksQueuedBehind)
{
    return ticksQueuedBehind == 0;
}

} // namespace TickBacklog
