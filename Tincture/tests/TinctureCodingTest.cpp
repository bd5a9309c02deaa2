#include "Tincture/TinctureCoding.h"

#include <gtest/gtest.h>

#include <limits>

using Space = Tincture::Space;
using nlohmann::json;

TEST(TinctureCoding, RoundTripsWithItsKeys)
{
    const Tincture color{{53.5, -0.25, 1e-300, 0.75}, Space::lch};
    const json encoded = color;
    EXPECT_EQ(encoded, json::parse(R"({"v": [53.5, -0.25, 1e-300, 0.75], "space": "lch"})"));

    const Tincture decoded = json::parse(encoded.dump()).get<Tincture>();
    EXPECT_EQ(decoded, color);

    // Integers are numbers too, and unknown keys are ignored.
    EXPECT_EQ(json::parse(R"({"space": "rgb", "v": [255, 0, 0, 1], "note": true})").get<Tincture>(),
              (Tincture{{255, 0, 0, 1}, Space::rgb}));

    const ColorConversion::SpaceTuple tuple{Space::xyz, Space::lab};
    const json tupleJson = tuple;
    EXPECT_EQ(tupleJson, json::parse(R"({"from": "xyz", "to": "lab"})"));
    EXPECT_EQ(tupleJson.get<ColorConversion::SpaceTuple>(), tuple);
}

TEST(TinctureCoding, WrongShapesAreRefusedAndLeaveTheTargetAlone)
{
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
    };
    const Tincture original{{9, 8, 7, 0.5}, Space::xyz};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Tincture target = original;
        EXPECT_THROW(from_json(json::parse(text), target), TinctureDecodingError);
        EXPECT_EQ(target, original);
    }

    for (const char* text : {R"({"from": "rgb"})", R"({"from": "rgb", "to": "Lab"})", R"({"from": 1, "to": "lab"})",
                             R"(["rgb", "lab"])"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(json::parse(text).get<ColorConversion::SpaceTuple>(), TinctureDecodingError);
    }
}

TEST(TinctureCoding, NonFiniteComponentsHaveNoJsonTextSpelling)
{
    // In memory the value is kept; as text json writes null, which reads back as an error
    // rather than as a made-up number.
    const Tincture color{{std::numeric_limits<double>::infinity(), 0, 0, 1}, Space::rgb};
    const json encoded = color;
    EXPECT_EQ(encoded.get<Tincture>(), color);
    EXPECT_THROW(json::parse(encoded.dump()).get<Tincture>(), TinctureDecodingError);
}
