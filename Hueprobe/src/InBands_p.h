#pragma once

#include <functional>

namespace Hueprobe {

// Runs work(0) ... work(count - 1) here and on the global queue's threads, returning when all
// are done. Only bands already taken are waited for: a helper that starts late finds nothing
// left, so this never waits for a free pool thread and may run on one itself.
void inBands(int count, const std::function<void(int)>& work);

} // namespace Hueprobe
