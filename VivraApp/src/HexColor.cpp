/*
 * Reads a colour from hex text. Characters that are not letters or digits are stripped from both
 * ends, the rest is scanned as one hex number, and the trimmed length picks the layout.
 */
#include "HexColor_p.h"

#include "platform/TextScan.h"

#include <cstdint>

namespace {

bool isAlphanumeric(QChar c)
{
    return c.isLetterOrNumber();
}

} // namespace

std::optional<platform::PlatformColor> colorFromHexText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !isAlphanumeric(text.at(begin)))
        ++begin;
    // Only the ends are trimmed, so a character inside the text still counts toward the length
    // that picks the layout.
    while (end > begin && !isAlphanumeric(text.at(end - 1)))
        --end;
    const QString trimmed = text.mid(begin, end - begin);
    qsizetype position = 0;
    const auto scanned = platform::scanHexLongLong(trimmed, position);
    if (!scanned)
        return std::nullopt;
    const std::uint64_t v = *scanned;
    std::uint64_t r = 0, g = 0, b = 0, a = 255;
    switch (trimmed.size()) {
    case 8:
        // Example: for "11223344", shifting by 24 gives red 0x11 and the low byte gives alpha
        // 0x44.
        r = (v >> 24) & 0xff, g = (v >> 16) & 0xff, b = (v >> 8) & 0xff, a = v & 0xff;
        break;
    case 6:
        r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
        break;
    case 3:
        // Each short digit is stretched to a full byte: 0xf × 17 = 255, and 0x8 × 17 = 136.
        r = ((v >> 8) & 0xf) * 17, g = ((v >> 4) & 0xf) * 17, b = (v & 0xf) * 17;
        break;
    default:
        break;
    }
    return platform::PlatformColor::fromRgb(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}
