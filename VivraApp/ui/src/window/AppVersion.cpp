/*
 * Returns the build's short version, computed once per process, or "0.0" when the build defines
 * none.
 */
#include "VivraAppUi/window/AppVersion.h"

#ifndef VIVRA_SHORT_VERSION
#define VIVRA_SHORT_VERSION ""
#endif

QString appVersion()
{
    static const QString version = [] {
        const QString built = QStringLiteral(VIVRA_SHORT_VERSION);
        return built.isEmpty() ? QStringLiteral("0.0") : built;
    }();
    return version;
}
