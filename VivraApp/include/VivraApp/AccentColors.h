#pragma once

#include "platform/PlatformColor.h"

#include <vector>

// The accent colour of a list of colours, for the appearance it is shown in. Pure functions,
// callable from any thread.
namespace AccentColors {

// The application's asset colour, used where a list has no colour to take the accent from.
inline constexpr const char* kAccentColorName = "AccentColor";
platform::PlatformColor accentColor();

// The brightest colour of the list (ties keep the earlier one), lifted to L* 25 when darker.
platform::PlatformColor darkSchemeAccentColor(const std::vector<platform::PlatformColor>& colors);
// The darkest colour of the list (ties keep the earlier one), lowered to L* 75 when lighter.
platform::PlatformColor lightSchemeAccentColor(const std::vector<platform::PlatformColor>& colors);

} // namespace AccentColors
