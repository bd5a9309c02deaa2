#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The process table stand-in over /proc. Callable from any thread.
//
// Inside a test sandbox (VIVRA_TEST_SANDBOX set) the table lists only the processes the calling
// process started, directly or through its children, so a test never signals a process it did not
// start.
namespace ProcessTable {

// Process ids in ascending order: the table order.
std::vector<pid_t> processIds();

// The executable path of a process: the first entry of its /proc/PID/cmdline. Nothing when the
// process is gone or unreadable.
std::optional<std::string> executablePath(pid_t pid);

// kill(2); returns 0 or -1 with errno set.
int sendSignal(pid_t pid, int signal);

} // namespace ProcessTable
} // namespace platform
