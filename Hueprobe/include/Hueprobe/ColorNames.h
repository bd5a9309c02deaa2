#pragma once

#include "platform/PlatformColor.h"

#include <QString>

#include <vector>

namespace Hueprobe {

struct ColorNameEntry {
    platform::PlatformColor color;
    const char* english; // the source text, translated in the context "Hueprobe"
};

// The fifteen named colours in the order they are searched: primary, secondary, tertiary, grey
// shades. Built once, thread-safely, on first use.
const std::vector<ColorNameEntry>& colorNameTable();

// The translated name of the named colour nearest to color (CIE94, color as the reference); on a
// tie the earlier entry wins. Callable from any thread once a QCoreApplication exists.
QString colorName(const platform::PlatformColor& color);

} // namespace Hueprobe
