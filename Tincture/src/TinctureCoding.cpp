/*
 * Reads and writes Space, Tincture and SpaceTuple as JSON through nlohmann::json. Decoding parses
 * first with exceptions turned off, then walks the value with helpers that throw
 * TinctureDecodingError. Each message starts with the name of the type being read, so a caller
 * sees which value failed and why. Encoding builds a json value and dumps it compactly.
 */
#include "Tincture/TinctureCoding.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

json parsed(std::string_view text, const char* what)
{
    // With allow_exceptions false, malformed text yields a discarded value instead of a
    // parse_error, so every failure leaves through TinctureDecodingError.
    json value = json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        throw TinctureDecodingError(std::string(what) + ": not JSON text");
    return value;
}

const json& member(const json& value, const char* key, const char* what)
{
    // Checks the object shape here so callers can look up a key on any parsed value, a bare number
    // or array included, without a separate test.
    if (!value.is_object())
        throw TinctureDecodingError(std::string(what) + ": expected an object");
    const auto found = value.find(key);
    if (found == value.end())
        throw TinctureDecodingError(std::string(what) + ": missing key \"" + key + "\"");
    return *found;
}

Tincture::Space spaceOf(const json& value, const char* what)
{
    if (!value.is_string())
        throw TinctureDecodingError(std::string(what) + ": a space must be a string");
    // get_ref reads the stored string without copying; the copy for the message below is made only
    // on the failing path.
    const auto space = Tincture::Space::fromRawValue(value.get_ref<const std::string&>());
    if (!space)
        throw TinctureDecodingError(std::string(what) + ": unknown space \"" + value.get<std::string>() + "\"");
    return *space;
}

json spaceJson(Tincture::Space space)
{
    return std::string(space.rawValue());
}

} // namespace

namespace TinctureCoding {

std::string encode(Tincture::Space space)
{
    return spaceJson(space).dump();
}

Tincture::Space decodeSpace(std::string_view text)
{
    return spaceOf(parsed(text, "Tincture.Space"), "Tincture.Space");
}

std::string encode(const Tincture& color)
{
    // color.v becomes a four-element array in order, opacity last, next to the space's raw value.
    return json{{"v", color.v}, {"space", spaceJson(color.space)}}.dump();
}

Tincture decodeTincture(std::string_view text)
{
    const json value = parsed(text, "Tincture");
    const json& v = member(value, "v", "Tincture");
    if (!v.is_array() || v.size() != 4)
        throw TinctureDecodingError("Tincture: \"v\" must be a list of four numbers");
    Tincture decoded;
    for (std::size_t i = 0; i < 4; ++i) {
        // Each element is checked before get<double>, so null (how non-finite values are written),
        // strings and booleans are refused; integer JSON numbers are accepted and widened to
        // double.
        if (!v[i].is_number())
            throw TinctureDecodingError("Tincture: \"v\" must be a list of four numbers");
        decoded.v[i] = v[i].get<double>();
    }
    // "v" is validated before "space", so text wrong in both reports the list.
    decoded.space = spaceOf(member(value, "space", "Tincture"), "Tincture");
    return decoded;
}

std::string encode(const ColorConversion::SpaceTuple& tuple)
{
    return json{{"from", spaceJson(tuple.from)}, {"to", spaceJson(tuple.to)}}.dump();
}

ColorConversion::SpaceTuple decodeSpaceTuple(std::string_view text)
{
    const json value = parsed(text, "SpaceTuple");
    // from is read before to, so when both are bad the message names from.
    const Tincture::Space from = spaceOf(member(value, "from", "SpaceTuple"), "SpaceTuple");
    const Tincture::Space to = spaceOf(member(value, "to", "SpaceTuple"), "SpaceTuple");
    return {from, to};
}

} // namespace TinctureCoding
