#pragma once

#include "platform/PlatformColor.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace Hueprobe {

// A colour from hex text. Everything but letters and digits is trimmed from both ends; a hex
// number is read from the start with the scanner's rules; the trimmed length gives the meaning:
// 8 characters RRGGBBAA, 6 RRGGBB, 3 RGB (each digit times 17), any other length opaque black.
// No colour when the text does not start with a hex number. Callable from any thread.
std::optional<platform::PlatformColor> colorFromHex(QStringView text);

// "#rrggbb": each component times 255, truncated (clamped to 0...255); alpha is not written.
// Callable from any thread.
QString hex(const platform::PlatformColor& color);

} // namespace Hueprobe
