#pragma once

#include <optional>

// A vivra started with a link (by the desktop's opener, as a rule) leaves the process session it
// was started in: the opener returns once the link is taken instead of waiting for the window to
// close, and closing or interrupting the terminal the opener ran in leaves the window open.
namespace DetachedStart {

// Forks. In the parent: the status to end with, as the child passed it to ready(), or the
// child's own exit status when it ended first. In the child, now in a session of its own:
// nothing, and it goes on. Nothing too when forking failed: the process goes on where it was.
// Only before any thread is started.
std::optional<int> detach();

// In a detached child, once the link is taken: lets the parent end with status, and lets go of
// its standard streams (a terminal, or the opener's pipes, which may close at any time).
// Does nothing anywhere else. Main thread only.
void ready(int status);

} // namespace DetachedStart
