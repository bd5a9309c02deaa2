#pragma once

#include <chrono>
#include <optional>

// A vivra started with a link (by the desktop's opener, as a rule) leaves the process session it
// was started in: the opener returns once the link is taken instead of waiting for the window to
// close, and closing or interrupting the terminal the opener ran in, or ending the opener, leaves
// the window open.
namespace DetachedStart {

// How long the parent waits for the child to pass its status: longer than a save waits for
// another program's folder lock, shorter than the share target waits for the opener.
inline constexpr std::chrono::milliseconds kStartTimeout = std::chrono::seconds(20);

// Forks. In the parent: the status to end with, as the child passed it to ready(), or the
// child's own exit status when it ended first, or 1 when it passed nothing within kStartTimeout
// (it is then ended, and stderr says so). In the child, now in a session of its own, deaf to the
// signals sent to its caller's group and not ended by writes to streams nobody reads any more:
// nothing, and it goes on. Nothing too when forking failed or another thread runs already (said
// on stderr): the process goes on where it was.
std::optional<int> detach();

// In a detached child, once the link is taken: lets the parent end with status, and lets go of
// its standard streams (a terminal, or the opener's pipes, which may close at any time).
// Does nothing anywhere else. Main thread only.
void ready(int status);

} // namespace DetachedStart
