#pragma once

#include "platform/PlatformColor.h"

#include <vector>

namespace Huecatch {

// Darkest first by CIE L* (the interface's colour maths); colours of equal lightness keep their
// order. Callable from any thread.
std::vector<platform::PlatformColor> lightnessOrdered(std::vector<platform::PlatformColor> colors);

} // namespace Huecatch
