#include "shared/ColorText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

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

// The scanner's hex scan at pos: an optional "0x", then at least one hex digit; overflow
// saturates at the largest value.
std::optional<std::uint64_t> scanHex(const QString& text, qsizetype pos)
{
    if (pos + 2 < text.size() && text.mid(pos, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0
        && hexDigit(text[pos + 2]) >= 0)
        pos += 2;
    std::uint64_t value = 0;
    bool any = false;
    bool saturated = false;
    for (; pos < text.size(); ++pos) {
        const int digit = hexDigit(text[pos]);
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

// The scanner's decimal scan at pos: optional sign, digits with an optional fraction, an optional
// exponent. Advances pos past the number.
std::optional<double> scanDecimal(const QString& text, qsizetype& pos)
{
    std::string number;
    qsizetype at = pos;
    auto digitAt = [&](qsizetype i) { return i < text.size() && text[i].unicode() >= '0' && text[i].unicode() <= '9'; };
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    bool any = false;
    while (digitAt(at)) {
        number += char(text[at++].unicode());
        any = true;
    }
    if (at < text.size() && text[at] == u'.') {
        number += '.';
        ++at;
        while (digitAt(at)) {
            number += char(text[at++].unicode());
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponentAt = at + 1;
        std::string exponent = "e";
        if (exponentAt < text.size() && (text[exponentAt] == u'+' || text[exponentAt] == u'-'))
            exponent += char(text[exponentAt++].unicode());
        if (digitAt(exponentAt)) {
            while (digitAt(exponentAt))
                exponent += char(text[exponentAt++].unicode());
            number += exponent;
            at = exponentAt;
        }
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    pos = at;
    return negative ? -value : value;
}

} // namespace

std::optional<platform::PlatformColor> colorFromHexString(const QString& text)
{
    const QString compact = withoutWhiteSpace(text);
    if (!compact.startsWith(u'#'))
        return std::nullopt;
    const auto number = scanHex(compact, 1);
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
    qsizetype pos = 5;
    double components[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= compact.size() || compact[pos] != u',')
                return std::nullopt;
            ++pos;
        }
        const auto value = scanDecimal(compact, pos);
        if (!value)
            return std::nullopt;
        components[i] = *value;
    }
    return platform::PlatformColor{components[0], components[1], components[2], components[3]};
}

std::optional<platform::PlatformColor> colorFromString(const QString& text)
{
    if (auto color = colorFromHexString(text))
        return color;
    return colorFromRGBAString(text);
}

QString rgbaString(const platform::PlatformColor& color)
{
    // QString::number is independent of the process locale (always a full stop).
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(QString::number(color.red, 'f', 3), QString::number(color.green, 'f', 3),
             QString::number(color.blue, 'f', 3), QString::number(color.alpha, 'f', 3));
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
