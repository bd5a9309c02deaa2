/*
 * Tests the JSON text form of TinctureCoding. A Tincture encodes as an object holding a
 * four-number "v" array and a "space" name. A SpaceTuple encodes as "from" and "to" names, and a
 * Space as a bare quoted raw value. Encoded text is compared after nlohmann::json parses it, so
 * key order and spacing do not matter.
 */
#include "Tincture/TinctureCoding.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

using Space = Tincture::Space;
using nlohmann::json;

TEST(TinctureCoding, RoundTripsWithItsKeys)
{
    // The negative and 1e-300 components check that numbers come back exactly, since the decoded
    // value is compared with == against the original.
    const Tincture color{{53.5, -0.25, 1e-300, 0.75}, Space::lch};
    const std::string encoded = TinctureCoding::encode(color);
    EXPECT_EQ(json::parse(encoded), json::parse(R"({"v": [53.5, -0.25, 1e-300, 0.75], "space": "lch"})"));
    EXPECT_EQ(TinctureCoding::decodeTincture(encoded), color);

    // Integers are numbers too, and unknown keys are ignored.
    EXPECT_EQ(TinctureCoding::decodeTincture(R"({"space": "rgb", "v": [255, 0, 0, 1], "note": true})"),
              (Tincture{{255, 0, 0, 1}, Space::rgb}));

    const ColorConversion::SpaceTuple tuple{Space::xyz, Space::lab};
    EXPECT_EQ(json::parse(TinctureCoding::encode(tuple)), json::parse(R"({"from": "xyz", "to": "lab"})"));
    EXPECT_EQ(TinctureCoding::decodeSpaceTuple(TinctureCoding::encode(tuple)), tuple);

    // Each space encodes as its raw value in quotes, e.g. "\"lch\"" for Space::lch, and decodes
    // back to the same space.
    for (Space space : Space::allCases()) {
        EXPECT_EQ(TinctureCoding::encode(space), "\"" + std::string(space.rawValue()) + "\"");
        EXPECT_EQ(TinctureCoding::decodeSpace(TinctureCoding::encode(space)), space);
    }
}

TEST(TinctureCoding, WrongShapesAreRefused)
{
    // Each entry before the comment below breaks one rule. The root is not an object, or a key is
    // missing. Or "v" is not an array of exactly four numbers, or "space" is not a string equal to
    // a raw value, where case counts.
    const char* bad[] = {
        R"([1, 2, 3, 4])",
        R"("rgb")",
        R"(null)",
        R"({})",
        R"({"v": [1, 2, 3, 4]})",
        R"({"space": "rgb"})",
        R"({"v": [1, 2, 3], "space": "rgb"})",
        R"({"v": [1, 2, 3, 4, 5], "space": "rgb"})",
        R"({"v": [1, "2", 3, 4], "space": "rgb"})",
        R"({"v": [1, 2, 3, null], "space": "rgb"})",
        R"({"v": [1, 2, 3, true], "space": "rgb"})",
        R"({"v": [[1], 2, 3, 4], "space": "rgb"})",
        R"({"v": {"0": 1, "1": 2, "2": 3, "3": 4}, "space": "rgb"})",
        R"({"v": "1,2,3,4", "space": "rgb"})",
        R"({"v": [1, 2, 3, 4], "space": "RGB"})",
        R"({"v": [1, 2, 3, 4], "space": "hsv"})",
        R"({"v": [1, 2, 3, 4], "space": 0})",
        R"({"v": [1, 2, 3, 4], "space": null})",
        // Not JSON text at all.
        "",
        R"({"v": [1, 2, 3, 4], "space": "rgb")",
        R"({"v": [1e999, 2, 3, 4], "space": "rgb"})",
        R"({"v": [NaN, 2, 3, 4], "space": "rgb"})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // SCOPED_TRACE adds the offending text to any failure message, so the failing entry can be
        // told apart.
        EXPECT_THROW(TinctureCoding::decodeTincture(text), TinctureDecodingError);
    }

    // The same rules hold for a SpaceTuple: both keys are needed, each must be an exact raw value,
    // and the root must be an object.
    for (const char* text : {R"({"from": "rgb"})", R"({"from": "rgb", "to": "Lab"})", R"({"from": 1, "to": "lab"})",
                             R"(["rgb", "lab"])", "from rgb to lab"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TinctureCoding::decodeSpaceTuple(text), TinctureDecodingError);
    }
    for (const char* text : {"rgb", R"("Lab")", "1", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TinctureCoding::decodeSpace(text), TinctureDecodingError);
    }
}

TEST(TinctureCoding, NonFiniteComponentsHaveNoJsonTextSpelling)
{
    // Written as null, which reads back as an error rather than as a made-up number.
    const Tincture color{{std::numeric_limits<double>::infinity(), 0, 0, 1}, Space::rgb};
    const std::string encoded = TinctureCoding::encode(color);
    // The streamed text shows the whole encoding when the check fails.
    EXPECT_TRUE(json::parse(encoded)["v"][0].is_null()) << encoded;
    EXPECT_THROW(TinctureCoding::decodeTincture(encoded), TinctureDecodingError);
}
