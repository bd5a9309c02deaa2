// The decoder of a preset file: any bytes either decode to a preset, which saves to a file that
// decodes to the same id and title, or are refused.
#include "shared/ColorText.h"
#include "shared/VivraPresetUserDefined.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto preset = VivraPresetUserDefined::decode(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!preset)
        return 0;
    const auto again = VivraPresetUserDefined::decode(preset->encode());
    // What a save refuses (NUL, most control characters) need not survive the encoder.
    bool storable = true;
    for (const QString& text : {preset->id(), preset->title()}) {
        for (QChar c : text)
            storable = storable && !(c.unicode() < 0x20 && c != u'\t' && c != u'\n') && !c.isSurrogate() && c.unicode() < 0xfffe;
    }
    if (storable && (!again || again->id() != preset->id() || again->title() != preset->title()))
        std::abort();
    if (again && rgbaStrings(again->colors()) != rgbaStrings(preset->colors()))
        std::abort();
    return 0;
}
