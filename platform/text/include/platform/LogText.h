#pragma once

#include <QString>

#include <cstdio>

namespace platform {

// Text as it may reach a terminal or a log line: control and format characters (a terminal's
// escape sequences, a right-to-left override) and lone surrogates written as \xNN or \uNNNN,
// backslashes and double quotes escaped. Callable from any thread.
QString escapedControlCharacters(const QString& text);

// The same, cut after kLogLength characters (a pair is not cut in two) with the full length said.
// Callable from any thread.
inline constexpr qsizetype kLogLength = 300;
QString escapedForLog(const QString& text);

// A whole message of one or more lines, whatever it quotes: the same escapes, except that the
// line feeds between its lines stay and quotes and backslashes are left as they are (a message
// is not a quoted value, and one already escaped comes out unchanged). Callable from any thread.
QString escapedLines(const QString& text);

// Writes line and a line feed to stream, escaped as escapedLines does and its own line feeds too:
// a value it quotes can neither start a line of its own nor send the terminal a control
// sequence. Callable from any thread.
void printLine(std::FILE* stream, const QString& line);

// Puts every message of the process's Qt log (its own warnings, Qt's, a plug-in's) through
// escapedLines before the handler installed until now writes it. Call once, first thing in main,
// so that messages of the application's construction are covered too.
void installEscapingMessageHandler();

} // namespace platform
