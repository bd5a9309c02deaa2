#pragma once

#include "Tincture/ColorConversion.h"
#include "Tincture/Tincture.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// Thrown when coded data does not have the shape of the value asked for. Nothing is partly
// decoded: the target keeps its old value.
class TinctureDecodingError : public std::runtime_error {
public:
    explicit TinctureDecodingError(const std::string& message) : std::runtime_error(message) {}
};

// A space is coded as its raw value.
void to_json(nlohmann::json& json, Tincture::Space space);
void from_json(const nlohmann::json& json, Tincture::Space& space);

// {"v": [four numbers], "space": raw value}. Non-finite components stay non-finite in the json
// value, but json text has no spelling for them (they are written as null and refused on reading).
void to_json(nlohmann::json& json, const Tincture& color);
void from_json(const nlohmann::json& json, Tincture& color);

// {"from": raw value, "to": raw value}
void to_json(nlohmann::json& json, const ColorConversion::SpaceTuple& tuple);
void from_json(const nlohmann::json& json, ColorConversion::SpaceTuple& tuple);
