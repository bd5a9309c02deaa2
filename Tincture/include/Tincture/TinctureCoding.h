#pragma once

#include "Tincture/ColorConversion.h"
#include "Tincture/Tincture.h"

#include <stdexcept>
#include <string>
#include <string_view>

// Thrown when coded data is not JSON text or does not have the shape of the value asked for.
// Nothing is partly decoded.
class TinctureDecodingError : public std::runtime_error {
public:
    explicit TinctureDecodingError(const std::string& message) : std::runtime_error(message) {}
};

// The values as JSON text. Callable from any thread.
namespace TinctureCoding {

// A space is coded as its raw value.
std::string encode(Tincture::Space space);
Tincture::Space decodeSpace(std::string_view json);

// {"v": [four numbers], "space": raw value}; unknown keys are ignored when reading. JSON text has
// no spelling for non-finite components: they are written as null, which is refused on reading.
std::string encode(const Tincture& color);
Tincture decodeTincture(std::string_view json);

// {"from": raw value, "to": raw value}
std::string encode(const ColorConversion::SpaceTuple& tuple);
ColorConversion::SpaceTuple decodeSpaceTuple(std::string_view json);

} // namespace TinctureCoding
