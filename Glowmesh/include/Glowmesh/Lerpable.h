#pragma once

#include <Tincture/Tincture.h>

#include <concepts>

// Linear blends: lerp(from, to, percent) = from + (to − from) × percent.

// p <= 0 gives from, p >= 1 gives to, both exactly; otherwise each of the four elements is
// blended in from's space, with to's elements taken as they are (to is not converted).
Tincture lerp(const Tincture& from, const Tincture& to, double percent);
// Not clamped: from 0 towards 10 at 1.5 gives 15.
float lerp(float from, float to, double percent);
double lerp(double from, double to, double percent);

// A value that blends linearly with another of its type.
template <class T>
concept Lerpable = requires(const T& from, const T& to, double percent) {
    { lerp(from, to, percent) } -> std::same_as<T>;
};
