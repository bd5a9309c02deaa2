#include "platform/DesktopOpener.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform {

QString DesktopOpener::open(const QUrl& url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QStringLiteral("xdg-open is not installed (Debian package xdg-utils)");
    // Detached: the opener waits for a handler it starts, which outlives a restart of this process.
    if (!QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)}))
        return QStringLiteral("%1 could not be started").arg(opener);
    return {};
}

} // namespace platform
