#pragma once

#include <functional>

namespace Hueprobe {

// Runs work(0) ... work(count - 1) here and on threads of its own, returning when all have ended;
// where no thread can be started, the bands run here. The first exception a band throws is
// thrown here once every thread has stopped (the bands not yet begun are left). Callable from
// any thread, also one of the global pool's.
void inBands(int count, const std::function<void(int)>& work);

} // namespace Hueprobe
