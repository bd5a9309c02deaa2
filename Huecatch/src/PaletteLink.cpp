/*
 * Recognises palette links by their scheme, host and path prefix. It then reads the rest of the
 * decoded path as back-to-back groups of six hex digits, one colour per group.
 */
#include "Huecatch/PaletteLink.h"

#include "Hueprobe/HexColor.h"

#include "platform/TextScan.h"

namespace Huecatch {
namespace {

constexpr QStringView kPalettePath = u"/palette/";
constexpr qsizetype kGroupLength = 6;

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
    std::vector<platform::PlatformColor> colors;
    // For "FFEEDD1A2B3C" the groups are FFEEDD and 1A2B3C. An empty rest gives no colours and no
    // error, and a final group shorter than six digits is still checked and offered to
    // colorFromHex.
    for (qsizetype start = 0; start < rest.size(); start += kGroupLength) {
        const QStringView group = QStringView(rest).mid(start, kGroupLength);
        if (!std::all_of(group.begin(), group.end(), platform::isHexDigit))
            return SaveError::invalidURL;
        if (const auto color = Hueprobe::colorFromHex(group))
            colors.push_back(*color);
    }
    return colors;
}

} // namespace Huecatch
