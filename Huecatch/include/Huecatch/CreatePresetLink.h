#pragma once

#include "platform/PlatformColor.h"

#include <QString>

#include <vector>

namespace Huecatch {

// The name as it stands in the link's query: percent-encoded so that it stays one query value
// ("&", "=", "+" and "#" are encoded too). Callable from any thread.
QString percentEncodedName(const QString& name);

// "glowmesh://create-preset/?name=<encoded name>&colors=rrggbb,rrggbb" in the colours' order,
// followed by "&request=<request>" when a request token is given (the settings application
// answers it, CreatePresetAnswer). Callable from any thread.
QString createPresetLinkText(const QString& encodedName, const std::vector<platform::PlatformColor>& colors,
                             const QString& request = QString());

} // namespace Huecatch
