#pragma once

#include <QString>

class QCommandLineParser;

namespace platform {

// The help of parser, its usage line naming the program as it is called ("huecatch", "vivra
// create-preset") where the parser would name the path it was started by, or no program at all
// before the application exists. Its control characters escaped as escapedLines does.
QString helpTextFor(const QCommandLineParser& parser, const QString& program);

} // namespace platform
