#include "platform/DecimalText.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

constexpr int kMostDecimals = 17;

} // namespace

QString decimalText(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, kMostDecimals);
    // A sign, the largest double's 309 digits, the point and the decimals.
    char text[1 + 309 + 1 + kMostDecimals];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(text, result.ptr - text);
}

} // namespace platform
