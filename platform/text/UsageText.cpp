/*
 * Takes a command-line parser's help text, puts the given program name where the usage line names
 * the executable, and escapes the result with escapedLines.
 */
#include "platform/UsageText.h"

#include "platform/LogText.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace platform {

QString helpTextFor(const QCommandLineParser& parser, const QString& program)
{
    QString text = parser.helpText();
    // What the parser puts first on its usage line.
    const QStringList arguments = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    const QString named = arguments.isEmpty() ? QStringLiteral("<executable_name>") : arguments.constFirst();
    const qsizetype at = text.indexOf(named);
    // The name is replaced only before the first line feed; if the text has no line feed, indexOf
    // returns -1 and nothing is replaced.
    if (at >= 0 && at < text.indexOf(QLatin1Char('\n')))
        text.replace(at, named.size(), program);
    return escapedLines(text);
}

} // namespace platform
