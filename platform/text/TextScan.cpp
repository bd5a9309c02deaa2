/*
 * Scans hexadecimal and decimal numbers out of UTF-16 text at a caller's position. Both scans
 * clamp a negative pos to 0, skip white space, accept only ASCII digits, and write pos back only
 * after a number has been read, so a failed scan leaves pos untouched. The hex scan builds its
 * value in 64 bits and saturates on overflow. The decimal scan copies the characters it accepts
 * into a narrow string, lets std::from_chars convert it, and rejects conversion errors and
 * non-finite results.
 */
#include "platform/TextScan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {

namespace {

// Gives 0 to 15 for an ASCII hex digit and -1 for anything else; only the UTF-16 code unit is
// compared, so a full-width digit gives -1.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool isDigit(QStringView text, qsizetype at)
{
    // The bounds check comes first, so a position at or past the end is simply not a digit.
    return at < text.size() && text[at].unicode() >= '0' && text[at].unicode() <= '9';
}

qsizetype skipWhiteSpace(QStringView text, qsizetype at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
    return at;
}

} // namespace

bool isHexDigit(QChar c)
{
    return hexDigit(c) >= 0;
}

std::optional<std::uint64_t> scanHexLongLong(QStringView text, qsizetype& pos)
{
    qsizetype at = skipWhiteSpace(text, std::max<qsizetype>(pos, 0));
    // The prefix is taken only when a hex digit follows it. For "0x" or "0xg" only the 0 is read,
    // giving 0 with pos after it; at + 2 < size keeps text[at + 2] in range.
    if (at + 2 < text.size() && text[at] == u'0' && (text[at + 1] == u'x' || text[at + 1] == u'X')
        && hexDigit(text[at + 2]) >= 0)
        at += 2;
    std::uint64_t value = 0;
    bool any = false;
    bool saturated = false;
    for (; at < text.size(); ++at) {
        const int digit = hexDigit(text[at]);
        if (digit < 0)
            break;
        any = true;
        // Shifting by 4 loses bits once value exceeds max >> 4. With "10000000000000000" the value
        // is 2^60 before the seventeenth digit, which is above that limit, so the result
        // saturates. Later digits are still consumed, so pos ends after all of them.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
            saturated = true;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    if (!any)
        return std::nullopt;
    pos = at;
    return saturated ? std::numeric_limits<std::uint64_t>::max() : value;
}

std::optional<double> scanDouble(QStringView text, qsizetype& pos)
{
    qsizetype at = skipWhiteSpace(text, std::max<qsizetype>(pos, 0));
    // Only digits, '.', 'e' and an exponent sign go into number; the mantissa's sign is kept apart
    // and applied after conversion.
    std::string number;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    bool any = false;
    // any counts digits on either side of the point, so ".5" and "1." succeed while "." and "+"
    // fail.
    while (isDigit(text, at)) {
        number += char(text[at++].unicode());
        any = true;
    }
    if (at < text.size() && text[at] == u'.') {
        number += '.';
        ++at;
        while (isDigit(text, at)) {
            number += char(text[at++].unicode());
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    // An "e" without digits after it is not part of the number.
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        // The exponent is built on the side, and at moves only once a digit follows, so "1e+"
        // reads just "1".
        qsizetype exponentAt = at + 1;
        std::string exponent = "e";
        if (exponentAt < text.size() && (text[exponentAt] == u'+' || text[exponentAt] == u'-'))
            exponent += char(text[exponentAt++].unicode());
        if (isDigit(text, exponentAt)) {
            while (isDigit(text, exponentAt))
                exponent += char(text[exponentAt++].unicode());
            number += exponent;
            at = exponentAt;
        }
    }
    double value = 0;
    // An out-of-range error, as for "1e999" or "1e-999", gives no number.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    pos = at;
    // The sign is applied after conversion, so "-0" gives negative zero.
    return negative ? -value : value;
}

} // namespace platform
