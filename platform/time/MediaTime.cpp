/*
 * Returns media time in seconds, from the installed TimeSource when one is set, otherwise from
 * std::chrono::steady_clock.
 */
#include "platform/MediaTime.h"

#include <atomic>
#include <chrono>

namespace platform {
namespace {
std::atomic<const TimeSource*> g_source{nullptr};
}

double mediaTime()
{
    // The acquire load pairs with the release store, so a source set on another thread is seen
    // fully built.
    if (const TimeSource* source = g_source.load(std::memory_order_acquire))
        return source->now();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void setTimeSource(const TimeSource* source)
{
    g_source.store(source, std::memory_order_release);
}

} // namespace platform
