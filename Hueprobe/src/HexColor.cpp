/*
 * Parses hexadecimal colour text and formats a colour as #rrggbb. colorFromHex trims characters
 * that are neither letters, digits nor marks from both ends, scans the rest as a hex number
 * through platform::scanHexLongLong, and reads the channels by the trimmed length.
 */
#include "Hueprobe/HexColor.h"

#include "platform/TextScan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Hueprobe {
namespace {

bool isAlphanumeric(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

int truncatedByte(double component)
{
    const double scaled = component * 255;
    // Negative and NaN components give 0 and components over 1 give 255. The rest are truncated:
    // 0.5 gives 127.5, so 127.
    if (!(scaled > 0)) // also NaN
        return 0;
    return int(std::min(scaled, 255.0));
}

} // namespace

std::optional<platform::PlatformColor> colorFromHex(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !isAlphanumeric(text[begin]))
        ++begin;
    while (end > begin && !isAlphanumeric(text[end - 1]))
        --end;
    const QStringView trimmed = text.mid(begin, end - begin);

    qsizetype pos = 0;
    const std::optional<std::uint64_t> scanned = platform::scanHexLongLong(trimmed, pos);
    if (!scanned)
        return std::nullopt;
    const std::uint64_t v = *scanned;

    std::uint64_t red = 0, green = 0, blue = 0, alpha = 255;
    // Lengths 8 (RRGGBBAA), 6 and 3 set the channels; in the short form each digit times 17
    // doubles it, so f gives 255. Any other length that scans gives opaque black.
    switch (trimmed.size()) {
    case 8:
        red = v >> 24 & 0xff;
        green = v >> 16 & 0xff;
        blue = v >> 8 & 0xff;
        alpha = v & 0xff;
        break;
    case 6:
        red = v >> 16 & 0xff;
        green = v >> 8 & 0xff;
        blue = v & 0xff;
        break;
    case 3:
        red = (v >> 8 & 0xf) * 17;
        green = (v >> 4 & 0xf) * 17;
        blue = (v & 0xf) * 17;
        break;
    default:
        break;
    }
    return platform::PlatformColor{red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0};
}

QString hex(const platform::PlatformColor& color)
{
    const int value = truncatedByte(color.red) << 16 | truncatedByte(color.green) << 8 | truncatedByte(color.blue);
    // The value is padded to six lowercase hex digits, so 0x00ff00 gives #00ff00.
    return QStringLiteral("#%1").arg(value, 6, 16, QLatin1Char('0'));
}

} // namespace Hueprobe
