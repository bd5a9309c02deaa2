#pragma once

#include "platform/LogText.h"
#include "platform/UsageText.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// What the command-line actions share: their exit statuses, their output, and the parse and help
// step every action starts with.
namespace commandline {

constexpr int kExitActionFailed = 1;
constexpr int kExitUsage = 2;

// One line. File names and arguments are outside input: their control characters never reach
// the terminal.
inline void printLine(FILE* stream, const QString& text)
{
    platform::printLine(stream, text);
}

// Parses `arguments` (the action's name first, where the program's name would stand). Returns the
// exit status when the action ends here: a usage error, or the help text printed.
inline std::optional<int> parseOrFinish(QCommandLineParser& parser, const QStringList& arguments, const QString& action)
{
    if (!parser.parse(arguments)) {
        printLine(stderr, parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fprintf(stdout, "%s\n", qUtf8Printable(platform::helpTextFor(parser, QStringLiteral("vivra ") + action)));
        return 0;
    }
    return std::nullopt;
}

} // namespace commandline
