// Tincture's JSON coding: any text either decodes to a value whose encoding decodes to a value
// encoded the same way, or is refused with the coding's error.
#include "Tincture/TinctureCoding.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

template <typename Decode>
void roundTrip(std::string_view json, Decode decode)
{
    try {
        const std::string encoded = TinctureCoding::encode(decode(json));
        if (TinctureCoding::encode(decode(encoded)) != encoded)
            std::abort();
    } catch (const TinctureDecodingError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    roundTrip(json, TinctureCoding::decodeTincture);
    roundTrip(json, TinctureCoding::decodeSpace);
    roundTrip(json, TinctureCoding::decodeSpaceTuple);
    return 0;
}
