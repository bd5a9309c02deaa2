#pragma once

#include <cstdint>
#include <limits>

namespace platform {

// The system's random source: unseeded in production, seeded by tests for repeatable runs.
// Satisfies UniformRandomBitGenerator, so it plugs into <random> distributions and std::shuffle.
// Callable from any thread.
class RandomSource {
public:
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()() const;

    // Uniform over [0, upper], exact (rejection, no modulo bias).
    static std::uint64_t uniformInclusive(std::uint64_t upper);
    // Uniform over [low, high] with the standard distribution.
    static double uniformReal(double low, double high);

    // Makes every later draw come from a generator seeded with seed.
    static void seed(std::uint64_t seed);
};

} // namespace platform
