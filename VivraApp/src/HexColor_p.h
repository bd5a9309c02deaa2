#pragma once

#include "platform/PlatformColor.h"

#include <QString>

#include <optional>

// The hex colour text reader: letters and digits kept, a hex number read from the start, its
// meaning taken from the trimmed length (8 RGBA, 6 RGB, 3 one digit each, other opaque black).
std::optional<platform::PlatformColor> colorFromHexText(const QString& text);
