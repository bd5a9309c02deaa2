/*
 * Parses colors from "#rrggbb" hex or "rgba(r, g, b, a)" text and formats them back as rgba text.
 * White space anywhere is dropped before parsing, so "# ff 80 00" reads the same as "#ff8000".
 * colorsFromStrings silently skips entries that parse as neither form.
 */
#include "shared/ColorText.h"

#include <platform/DecimalText.h>
#include <platform/TextScan.h>

namespace {

QString withoutWhiteSpace(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

} // namespace

std::optional<platform::PlatformColor> colorFromHexString(const QString& text)
{
    const QString compact = withoutWhiteSpace(text);
    if (!compact.startsWith(u'#'))
        return std::nullopt;
    qsizetype pos = 1;
    // Only the low 24 bits are used and alpha is always 1; "#ff8000" gives red 1, green 128/255 ≈
    // 0.502 and blue 0. A short "#fff" is not expanded and reads as 0x000fff, giving red 0, green
    // 15/255 and blue 1.
    const auto number = platform::scanHexLongLong(compact, pos);
    if (!number)
        return std::nullopt;
    const auto channel = [&](int shift) { return double((*number >> shift) & 0xff) / 255.0; };
    return platform::PlatformColor{channel(16), channel(8), channel(0), 1.0};
}

std::optional<platform::PlatformColor> colorFromRGBAString(const QString& text)
{
    const QString compact = withoutWhiteSpace(text);
    if (!compact.startsWith(QLatin1String("rgba(")) || !compact.endsWith(u')'))
        return std::nullopt;
    // Position 5 is just past "rgba("; values are read as doubles with no range check, and commas
    // must sit directly between them.
    qsizetype pos = 5;
    double components[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= compact.size() || compact[pos] != u',')
                return std::nullopt;
            ++pos;
        }
        const auto value = platform::scanDouble(compact, pos);
        if (!value)
            return std::nullopt;
        components[i] = *value;
    }
    return platform::PlatformColor{components[0], components[1], components[2], components[3]};
}

std::optional<platform::PlatformColor> colorFromString(const QString& text)
{
    // Hex is tried first; text without a leading "#" falls through to the rgba form.
    if (auto color = colorFromHexString(text))
        return color;
    return colorFromRGBAString(text);
}

QString rgbaString(const platform::PlatformColor& color)
{
    QString text = QStringLiteral("rgba(");
    const double components[] = {color.red, color.green, color.blue, color.alpha};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text += QLatin1String(", ");
        text += platform::decimalText(components[i], 3);
    }
    text += u')';
    return text;
}

QStringList rgbaStrings(const std::vector<platform::PlatformColor>& colors)
{
    QStringList texts;
    texts.reserve(qsizetype(colors.size()));
    for (const auto& color : colors)
        texts.append(rgbaString(color));
    return texts;
}

std::vector<platform::PlatformColor> colorsFromStrings(const QStringList& texts)
{
    std::vector<platform::PlatformColor> colors;
    colors.reserve(std::size_t(texts.size()));
    for (const QString& text : texts) {
        if (auto color = colorFromString(text))
            colors.push_back(*color);
    }
    return colors;
}
