#pragma once

#include <cmath>

namespace Hueprobe {

// Rounds to the given number of decimal places, ties to even (the current rounding mode is
// never changed in this process, so nearbyint rounds to nearest even).
inline double roundedToPlaces(double value, int places)
{
    const double scale = places == 2 ? 100.0 : places == 3 ? 1000.0 : std::pow(10.0, places);
    return std::nearbyint(value * scale) / scale;
}

} // namespace Hueprobe
