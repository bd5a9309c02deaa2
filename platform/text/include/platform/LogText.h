#pragma once

#include <QString>

namespace platform {

// Text as it may reach a terminal or a log line: control and format characters (a terminal's
// escape sequences, a right-to-left override) and lone surrogates written as \xNN or \uNNNN,
// backslashes and double quotes escaped. Callable from any thread.
QString escapedControlCharacters(const QString& text);

// The same, cut after kLogLength characters (a pair is not cut in two) with the full length said.
// Callable from any thread.
inline constexpr qsizetype kLogLength = 300;
QString escapedForLog(const QString& text);

} // namespace platform
