// Hex colour text (Hueprobe): any text gives a colour or none, and a colour's hex form reads back
// to the same hex form.
#include "Hueprobe/HexColor.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto color = Hueprobe::colorFromHex(text)) {
        const QString written = Hueprobe::hex(*color);
        const auto readBack = Hueprobe::colorFromHex(written);
        if (!readBack || Hueprobe::hex(*readBack) != written)
            std::abort();
    }
    return 0;
}
