// Palette links (Huecatch): any link text gives colours or an error, never both and never a crash.
#include "Huecatch/PaletteLink.h"

#include <QUrl>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QUrl link(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    Huecatch::isPaletteLink(link);
    Huecatch::paletteLinkColors(link);
    return 0;
}
