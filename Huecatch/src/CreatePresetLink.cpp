/*
 * Builds the text of the create-preset link from the already percent-encoded name, the
 * comma-joined hex colours and an optional request token, which is percent-encoded as an item of
 * its own.
 */
#include "Huecatch/CreatePresetLink.h"

#include "Hueprobe/HexColor.h"

#include "shared/CreatePresetAnswer.h"

#include <QStringList>
#include <QUrl>

namespace Huecatch {

// For example, a space becomes %20, and & = # + are encoded, so a name such as "A&B" cannot split
// the query.
QString percentEncodedName(const QString& name)
{
    // The query-allowed characters, less the ones that would end the value or the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(name, "!$'()*,;:@/?"));
}

QString createPresetLinkText(const QString& encodedName, const std::vector<platform::PlatformColor>& colors, const QString& request)
{
    QStringList hexes;
    for (const platform::PlatformColor& color : colors)
        hexes.append(Hueprobe::hex(color).mid(1));
    QString text = QStringLiteral("glowmesh://create-preset/?name=") + encodedName + QStringLiteral("&colors=")
        + hexes.join(QLatin1Char(','));
    // An empty request leaves the item out entirely.
    if (!request.isEmpty())
        text += QLatin1Char('&') + QLatin1String(CreatePresetAnswer::kRequestItem) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(request));
    return text;
}

} // namespace Huecatch
