// The create-preset action's colour string: cut into at most eight pieces, each read as hex text.
#include "Hueprobe/HexColor.h"
#include "VivraApp/NewPresetIntent.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList pieces = NewPresetIntent::parseColorString(text);
    if (pieces.size() > 8)
        std::abort();
    for (const QString& piece : pieces)
        Hueprobe::colorFromHex(piece);
    return 0;
}
