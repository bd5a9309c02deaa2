#pragma once

#include "Huecatch/SaveError.h"

#include "platform/PlatformColor.h"

#include <QUrl>

#include <variant>
#include <vector>

namespace Huecatch {

// The palette site whose palette pages carry their colours in the path.
inline constexpr const char* kPaletteSiteHost = "colorhunt.co";

// The colours of a palette link: "https", the palette site's host and a path "/palette/" followed
// by six-digit hex groups (a shorter last group is read as it is). Anything else, or a group with
// a character that is not a hex digit, is invalidURL for the whole link. Compared
// case-sensitively; the query and fragment are not read. Callable from any thread.
std::variant<std::vector<platform::PlatformColor>, SaveError> paletteLinkColors(const QUrl& link);

// Only the scheme, host and path prefix of a palette link.
bool isPaletteLink(const QUrl& link);

} // namespace Huecatch
