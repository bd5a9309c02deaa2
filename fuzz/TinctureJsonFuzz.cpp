// Tincture's JSON coding: any text either decodes to a value that encodes and decodes to itself, or
// is refused with an exception of the coding.
#include "Tincture/TinctureCoding.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename T>
void decodeAs(const nlohmann::json& json)
{
    try {
        T value = json.get<T>();
        const nlohmann::json again = value;
        T back = again.get<T>();
        if (nlohmann::json(back) != again)
            std::abort();
    } catch (const TinctureDecodingError&) {
    } catch (const nlohmann::json::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const nlohmann::json json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    decodeAs<Tincture>(json);
    decodeAs<Tincture::Space>(json);
    decodeAs<ColorConversion::SpaceTuple>(json);
    return 0;
}
