// The colour text of a preset file: both readers, and the writer's promise that what it writes
// reads back to a colour written the same way.
#include "shared/ColorText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    colorFromHexString(text);
    if (const auto color = colorFromString(text)) {
        const QString written = rgbaString(*color);
        const auto readBack = colorFromRGBAString(written);
        if (!readBack || rgbaString(*readBack) != written)
            std::abort();
    }
    colorsFromStrings(text.split(u'\n'));
    return 0;
}
