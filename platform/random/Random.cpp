#include "platform/Random.h"

#include <mutex>
#include <random>

namespace platform {
namespace {

struct Generator {
    std::mutex lock; // guards engine
    std::mt19937_64 engine{std::random_device{}()};
};

Generator& generator()
{
    static Generator g;
    return g;
}

} // namespace

RandomSource::result_type RandomSource::operator()() const
{
    Generator& g = generator();
    std::lock_guard guard(g.lock);
    return g.engine();
}

std::uint64_t RandomSource::uniformInclusive(std::uint64_t upper)
{
    RandomSource source;
    return std::uniform_int_distribution<std::uint64_t>(0, upper)(source);
}

double RandomSource::uniformReal(double low, double high)
{
    // std::uniform_real_distribution is half-open; drawing over 2^53 + 1 steps makes both ends
    // reachable, which callers that ask for a closed interval rely on.
    constexpr std::uint64_t steps = std::uint64_t(1) << 53;
    const std::uint64_t k = uniformInclusive(steps);
    const double unit = k == steps ? 1.0 : double(k) * 0x1p-53;
    return low + (high - low) * unit;
}

void RandomSource::seed(std::uint64_t seed)
{
    Generator& g = generator();
    std::lock_guard guard(g.lock);
    g.engine.seed(seed);
}

} // namespace platform
