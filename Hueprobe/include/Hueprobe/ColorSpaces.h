#pragma once

#include "platform/PlatformColor.h"

namespace Hueprobe {

// The package's own colour spaces: CIE XYZ (D65, white Y = 100) and CIE L*a*b*, each component
// rounded to two places. The constants are this package's own (four-digit matrix, 0.008856 knee);
// the interface's colour maths uses others. Callable from any thread.
struct XYZ {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

struct Lab {
    double L = 0;
    double a = 0;
    double b = 0;
};

XYZ xyz(const platform::PlatformColor& color);
Lab lab(const platform::PlatformColor& color);
Lab labFromXYZ(const XYZ& xyz);

// Unrounded L*a*b* of 8-bit sRGB, and back to 8-bit (rounded, clamped): the k-means space.
Lab exactLabFromBytes(int red, int green, int blue);
void bytesFromExactLab(const Lab& lab, int& red, int& green, int& blue);

} // namespace Hueprobe
