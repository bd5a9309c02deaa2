#pragma once

#include "platform/PlatformColor.h"

#include <array>
#include <vector>

// Colour measurement for the interface: sRGB to CIE XYZ (D65, white Y = 1) to CIE L*a*b* and back,
// and a normalised LCh form. Components are extended sRGB and never clamped; the fourth value
// (alpha) passes through every step unchanged. Pure functions, callable from any thread.
namespace ColorMaths {

using Components = std::array<double, 4>;

enum class LChComponent { hue, lightness, chroma, opacity };

Components rgbaComponents(const platform::PlatformColor& color);
Components srgbToXYZ(const Components& rgba);
Components xyzToLab(const Components& xyza);
Components labToXYZ(const Components& laba);
Components xyzToSRGB(const Components& xyza);

// L* / 100: 0 for black, 1 for white.
double lightness(const platform::PlatformColor& color);

// Darkest first by lightness; colours of equal lightness keep their order.
std::vector<platform::PlatformColor> lightnessOrdered(std::vector<platform::PlatformColor> colors);

// The colour with one normalised LCh component replaced: lightness = L*/100,
// chroma = sqrt(a*² + b*²)/128, hue in turns (0 up to 1), opacity = alpha.
platform::PlatformColor setLChComponent(LChComponent component, const platform::PlatformColor& color, double value);

} // namespace ColorMaths
