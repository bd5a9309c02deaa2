/*
 * Table-driven tests of scanHexLongLong and scanDouble. Each Case gives the text, a start
 * position, the expected value or none, and where pos must end, so every case checks both the
 * value read and how much text it consumed.
 */
#include "platform/TextScan.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

using platform::scanDouble;
using platform::scanHexLongLong;

namespace {

// The value a saturated hex scan returns.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

// Where the scan starts, what it reads, and where it leaves pos (the start when nothing is read).
template <typename T>
struct Case {
    const char* text;
    qsizetype start;
    // Empty when the scan must fail, in which case end equals start.
    std::optional<T> value;
    qsizetype end;
};

TEST(TextScan, HexScan)
{
    // "0x" with nothing valid after it reads only the 0 and ends at 1. Sixteen F's fit exactly,
    // while 17 or 22 digits saturate to kLargest yet still consume every digit. A start on
    // trailing spaces or at the end fails without moving pos.
    const Case<std::uint64_t> cases[] = {
        {"ff", 0, 0xff, 2},
        {" \n\tFF", 0, 0xff, 5},
        {"#ff", 1, 0xff, 3},
        {"0x1F", 0, 0x1f, 4},
        {"0X1f", 0, 0x1f, 4},
        {"0x", 0, 0, 1},
        {"0xg", 0, 0, 1},
        {"0x 1", 0, 0, 1},
        {"ff0000zz", 0, 0xff0000, 6},
        {"FFFFFFFFFFFFFFFF", 0, kLargest, 16},
        {"10000000000000000", 0, kLargest, 17},
        {"FFFFFFFFFFFFFFFFFFFFFF", 0, kLargest, 22},
        {"x1", 0, std::nullopt, 0},
        {"-1", 0, std::nullopt, 0},
        {"zz", 0, std::nullopt, 0},
        {"   ", 1, std::nullopt, 1},
        {"", 0, std::nullopt, 0},
        {"ff", 2, std::nullopt, 2},
        {"\xef\xbc\x91", 0, std::nullopt, 0}, // a full-width one is no hex digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        qsizetype pos = c.start;
        EXPECT_EQ(scanHexLongLong(text, pos), c.value);
        EXPECT_EQ(pos, c.end);
    }
}

TEST(TextScan, DecimalScan)
{
    // "1e" and "1e+" read only the 1, "1,5" stops at the comma, "rgba(0.25" starts past the
    // parenthesis, and an exponent out of range fails with pos left at 0.
    const Case<double> cases[] = {
        {"1", 0, 1.0, 1},
        {" \n 0.5,", 0, 0.5, 6},
        {"rgba(0.25", 5, 0.25, 9},
        {"-0.5", 0, -0.5, 4},
        {"+0", 0, 0.0, 2},
        {".5", 0, 0.5, 2},
        {"1.", 0, 1.0, 2},
        {"1e-1", 0, 0.1, 4},
        {"2E+2", 0, 200.0, 4},
        {"1e", 0, 1.0, 1},
        {"1e+", 0, 1.0, 1},
        {"1,5", 0, 1.0, 1},
        {"1e999", 0, std::nullopt, 0},
        {"-1e999", 0, std::nullopt, 0},
        {"1e-999", 0, std::nullopt, 0},
        {".", 0, std::nullopt, 0},
        {"+", 0, std::nullopt, 0},
        {"-.e1", 0, std::nullopt, 0},
        {"e5", 0, std::nullopt, 0},
        {"abc", 0, std::nullopt, 0},
        {"  ", 0, std::nullopt, 0},
        {"", 0, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        qsizetype pos = c.start;
        const auto value = scanDouble(text, pos);
        // ASSERT stops the case here, so the dereference below never meets an empty value.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            // A tolerance of a few ULPs, since for example "1e-1" need not give exactly the
            // literal 0.1.
            EXPECT_DOUBLE_EQ(*value, *c.value);
        }
        EXPECT_EQ(pos, c.end);
    }
}

} // namespace
