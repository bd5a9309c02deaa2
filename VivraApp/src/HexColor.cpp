#include "HexColor_p.h"

#include <cstdint>
#include <limits>

namespace {

bool isAlphanumeric(QChar c)
{
    return c.isLetterOrNumber();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The scanner's hex scan: leading white space skipped, optional "0x", overflow saturates.
std::optional<std::uint64_t> scanHex(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i + 1 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')
        && i + 2 < text.size() && hexDigit(text.at(i + 2)) >= 0)
        i += 2;
    std::uint64_t value = 0;
    bool any = false;
    bool saturated = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            break;
        any = true;
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
            saturated = true;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    if (!any)
        return std::nullopt;
    return saturated ? std::numeric_limits<std::uint64_t>::max() : value;
}

} // namespace

std::optional<platform::PlatformColor> colorFromHexText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !isAlphanumeric(text.at(begin)))
        ++begin;
    while (end > begin && !isAlphanumeric(text.at(end - 1)))
        --end;
    const QString trimmed = text.mid(begin, end - begin);
    const auto scanned = scanHex(trimmed);
    if (!scanned)
        return std::nullopt;
    const std::uint64_t v = *scanned;
    std::uint64_t r = 0, g = 0, b = 0, a = 255;
    switch (trimmed.size()) {
    case 8:
        r = (v >> 24) & 0xff, g = (v >> 16) & 0xff, b = (v >> 8) & 0xff, a = v & 0xff;
        break;
    case 6:
        r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
        break;
    case 3:
        r = ((v >> 8) & 0xf) * 17, g = ((v >> 4) & 0xf) * 17, b = (v & 0xf) * 17;
        break;
    default:
        break;
    }
    return platform::PlatformColor::fromRgb(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}
