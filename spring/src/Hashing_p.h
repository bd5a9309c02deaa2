#pragma once

#include <cstddef>
#include <functional>

namespace spring_detail {

inline void hashCombine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// +0 and -0 compare equal, so they must hash alike.
inline void hashDouble(std::size_t& seed, double value)
{
    hashCombine(seed, std::hash<double>{}(value == 0.0 ? 0.0 : value));
}

} // namespace spring_detail
