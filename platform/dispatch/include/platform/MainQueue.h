#pragma once

#include <functional>

namespace platform {

// The main queue is the Qt application's event loop. Blocks run on the main thread in FIFO order.

// True on the thread that runs the application's event loop (or, while no application exists, on
// the thread that loaded this library: the program's main thread).
bool isMainThread();

// Queues fn on the main thread and returns at once. Callable from any thread.
void mainAsync(std::function<void()> fn);

// Runs fn on the main thread and waits for it: inline when called on the main thread, otherwise
// posted and waited for. Callable from any thread. The caller must not hold anything the main
// thread may be waiting for.
void mainSync(const std::function<void()>& fn);

} // namespace platform
