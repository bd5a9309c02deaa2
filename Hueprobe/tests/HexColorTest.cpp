/*
 * Tests hex text parsing and writing: which texts give a colour, how odd lengths fall back to
 * opaque black, clamping and truncation when writing, and that every byte value survives the round
 * trip.
 */
#include "Hueprobe/HexColor.h"

#include <gtest/gtest.h>

using namespace Hueprobe;
using platform::PlatformColor;

TEST(HexColor, FromText)
{
    // The number read and the length counted can differ: "ff80zz" reads 0x00ff80 but counts 6
    // characters, so it is taken as red 0, green 255, blue 128.
    const struct {
        const char* text;
        std::optional<PlatformColor> color;
    } cases[] = {
        {"#FF8000", PlatformColor{1, 128 / 255.0, 0, 1}},
        {"ff8000", PlatformColor{1, 128 / 255.0, 0, 1}},
        {"F80", PlatformColor{1, 136 / 255.0, 0, 1}},
        {"ff800080", PlatformColor{1, 128 / 255.0, 0, 128 / 255.0}},
        {" #ff8000 ", PlatformColor{1, 128 / 255.0, 0, 1}},   // trimmed at both ends
        {"##(ff8000)!", PlatformColor{1, 128 / 255.0, 0, 1}},
        {"0x12ab", PlatformColor{0, 0x12 / 255.0, 0xab / 255.0, 1}}, // six characters: the scanner skips 0x
        {"#12345", PlatformColor{0, 0, 0, 1}},                 // five characters: opaque black
        {"1", PlatformColor{0, 0, 0, 1}},
        {"123456789", PlatformColor{0, 0, 0, 1}},
        {"ff80zz", PlatformColor{0, 1, 128 / 255.0, 1}},      // the number read is ff80, the length is 6
        {"fffffffffffffffffffffffffffff1", PlatformColor{0, 0, 0, 1}}, // saturates; other length
        {"zz", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"# ff8000", PlatformColor{1, 128 / 255.0, 0, 1}},
        {"g00000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colorFromHex(QString::fromLatin1(c.text)), c.color) << c.text;
}

TEST(HexColor, ToText)
{
    EXPECT_EQ(hex({1, 0.5, 0, 1}), "#ff7f00"); // 127.5 truncates
    EXPECT_EQ(hex({0, 0, 0, 0}), "#000000");   // alpha is never written
    EXPECT_EQ(hex({0x1a / 255.0, 0x2b / 255.0, 0x3c / 255.0, 0.2}), "#1a2b3c");
    // Channels outside 0 to 1 are clamped: 2 gives ff, while −1 and NaN give 00.
    EXPECT_EQ(hex({2, -1, std::nan(""), 1}), "#ff0000");
}

TEST(HexColor, EveryByteRoundTrips)
{
    for (int byte = 0; byte < 256; ++byte) {
        // As 7 and 256 share no factor, blue also takes every byte value exactly once over the
        // loop.
        const PlatformColor color{byte / 255.0, (255 - byte) / 255.0, (byte * 7 % 256) / 255.0, 1};
        const QString text = hex(color);
        ASSERT_EQ(text, QStringLiteral("#%1%2%3").arg(byte, 2, 16, QLatin1Char('0')).arg(255 - byte, 2, 16, QLatin1Char('0')).arg(byte * 7 % 256, 2, 16, QLatin1Char('0')));
        EXPECT_EQ(colorFromHex(text), color) << text.toStdString();
    }
}
