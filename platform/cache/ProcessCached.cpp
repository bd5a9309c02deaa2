#include "platform/ProcessCached.h"

#include <vector>

namespace platform {
namespace {

struct Resets {
    std::mutex lock; // guards functions
    std::vector<std::function<void()>> functions;
};

// Never destroyed: caches of other libraries register from their static initialisers and may
// outlive this library's static destruction.
Resets& resets()
{
    static Resets* const r = new Resets;
    return *r;
}

} // namespace

void registerProcessCacheReset(std::function<void()> reset)
{
    Resets& r = resets();
    std::lock_guard guard(r.lock);
    r.functions.push_back(std::move(reset));
}

void resetProcessCachesForTesting()
{
    std::vector<std::function<void()>> functions;
    {
        Resets& r = resets();
        std::lock_guard guard(r.lock);
        functions = r.functions;
    }
    // Outside the lock: a reset may use a cache that registers on first use.
    for (const auto& reset : functions)
        reset();
}

} // namespace platform
