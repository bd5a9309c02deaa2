#include "Tincture/TinctureCoding.h"

namespace {

const nlohmann::json& member(const nlohmann::json& json, const char* key, const char* what)
{
    if (!json.is_object())
        throw TinctureDecodingError(std::string(what) + ": expected an object");
    const auto found = json.find(key);
    if (found == json.end())
        throw TinctureDecodingError(std::string(what) + ": missing key \"" + key + "\"");
    return *found;
}

Tincture::Space decodeSpace(const nlohmann::json& json, const char* what)
{
    if (!json.is_string())
        throw TinctureDecodingError(std::string(what) + ": a space must be a string");
    const auto space = Tincture::Space::fromRawValue(json.get_ref<const std::string&>());
    if (!space)
        throw TinctureDecodingError(std::string(what) + ": unknown space \"" + json.get<std::string>() + "\"");
    return *space;
}

} // namespace

void to_json(nlohmann::json& json, Tincture::Space space)
{
    json = std::string(space.rawValue());
}

void from_json(const nlohmann::json& json, Tincture::Space& space)
{
    space = decodeSpace(json, "Tincture.Space");
}

void to_json(nlohmann::json& json, const Tincture& color)
{
    json = nlohmann::json{{"v", color.v}, {"space", color.space}};
}

void from_json(const nlohmann::json& json, Tincture& color)
{
    const nlohmann::json& v = member(json, "v", "Tincture");
    if (!v.is_array() || v.size() != 4)
        throw TinctureDecodingError("Tincture: \"v\" must be a list of four numbers");
    Tincture decoded;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!v[i].is_number())
            throw TinctureDecodingError("Tincture: \"v\" must be a list of four numbers");
        decoded.v[i] = v[i].get<double>();
    }
    decoded.space = decodeSpace(member(json, "space", "Tincture"), "Tincture");
    color = decoded;
}

void to_json(nlohmann::json& json, const ColorConversion::SpaceTuple& tuple)
{
    json = nlohmann::json{{"from", tuple.from}, {"to", tuple.to}};
}

void from_json(const nlohmann::json& json, ColorConversion::SpaceTuple& tuple)
{
    const Tincture::Space from = decodeSpace(member(json, "from", "SpaceTuple"), "SpaceTuple");
    const Tincture::Space to = decodeSpace(member(json, "to", "SpaceTuple"), "SpaceTuple");
    tuple = {from, to};
}
