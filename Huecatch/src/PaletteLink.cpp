#include "Huecatch/PaletteLink.h"

#include "Hueprobe/HexColor.h"

namespace Huecatch {
namespace {

constexpr QStringView kPalettePath = u"/palette/";
constexpr qsizetype kGroupLength = 6;

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

bool isPaletteLink(const QUrl& link)
{
    return link.scheme() == QLatin1String("https") && link.host(QUrl::FullyDecoded) == QLatin1String(kPaletteSiteHost)
        && link.path(QUrl::FullyDecoded).startsWith(kPalettePath);
}

std::variant<std::vector<platform::PlatformColor>, SaveError> paletteLinkColors(const QUrl& link)
{
    if (!link.isValid() || !isPaletteLink(link))
        return SaveError::invalidURL;

    const QString rest = link.path(QUrl::FullyDecoded).mid(kPalettePath.size());
    std::vector<QStringView> groups;
    for (qsizetype start = 0; start < rest.size(); start += kGroupLength)
        groups.push_back(QStringView(rest).mid(start, kGroupLength));
    for (QStringView group : groups) {
        if (!std::all_of(group.begin(), group.end(), isHexDigit))
            return SaveError::invalidURL;
    }

    std::vector<platform::PlatformColor> colors;
    for (QStringView group : groups) {
        if (const auto color = Hueprobe::colorFromHex(group))
            colors.push_back(*color);
    }
    return colors;
}

} // namespace Huecatch
