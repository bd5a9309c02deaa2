#pragma once

#include <functional>

namespace platform {

// The global queue: blocks run on the threads of QThreadPool::globalInstance(), several at a time,
// in no fixed order. Callable from any thread.
void globalAsync(std::function<void()> block);

} // namespace platform
