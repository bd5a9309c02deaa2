/*
 * Turns the launcher's command line into open (with or without a link), help, or a usage error
 * with its text. Qt's own options and their values are removed first. A help flag anywhere then
 * wins. Otherwise at most one argument may remain, and it must be a valid link of the kScheme
 * scheme.
 */
#include "LaunchArguments.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kScheme = "glowmesh";

// The options QGuiApplication, QApplication and the X11 platform take for themselves, written
// with one dash or two. Those with a value take the next argument; the last three take theirs
// after "=" as well.
constexpr const char* kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "session", "display", "geometry", "title", "icon", "name", "visual", "style", "stylesheet", "qmljsdebugger",
};
constexpr const char* kQtOptionsAlone[] = {"reverse", "widgetcount", "testability", "nograb", "dograb"};
constexpr const char* kQtOptionsWithAttachedValue[] = {"style", "stylesheet", "qmljsdebugger"};

// The name of a dash option, "platform" for "-platform" and "--platform".
QString optionName(const QString& argument)
{
    // Only one or two dashes are removed, so "---x" becomes "-x", which matches no table.
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

bool named(const QString& name, const char* const* begin, const char* const* end)
{
    // Names match the tables exactly, case included.
    return std::any_of(begin, end, [&name](const char* option) { return name == QLatin1String(option); });
}

// The arguments without Qt's own options, which the application takes once it exists; *missing
// names an option whose value is missing.
QStringList withoutQtOptions(const QStringList& arguments, QString* missing)
{
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Words that are not options pass through, and so do a lone "-" or "--".
        if (!argument.startsWith(u'-') || argument == QLatin1String("-") || argument == QLatin1String("--")) {
            rest << argument;
            continue;
        }
        const QString name = optionName(argument);
        const qsizetype equals = name.indexOf(u'=');
        // Only the three options that take "=value" are dropped in that form. For example,
        // "-platform=x" matches no table and is kept, and parse() later refuses it as an unknown
        // option.
        if (equals > 0 && named(name.left(equals), std::begin(kQtOptionsWithAttachedValue), std::end(kQtOptionsWithAttachedValue)))
            continue;
        if (named(name, std::begin(kQtOptionsAlone), std::end(kQtOptionsAlone)))
            continue;
        if (named(name, std::begin(kQtOptionsWithValue), std::end(kQtOptionsWithValue))) {
            // A value-taking option as the last argument has no value, so it is reported through
            // *missing and the scan stops.
            if (i + 1 == arguments.size()) {
                *missing = argument;
                return rest;
            }
            // The option's value is skipped too, e.g. "-platform x link" leaves only "link".
            ++i;
            continue;
        }
        rest << argument;
    }
    return rest;
}

LaunchArguments::Action helpOrNothing(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") || argument == QLatin1String("-?")
        ? LaunchArguments::Action::help
        : LaunchArguments::Action::open;
}

} // namespace

LaunchArguments LaunchArguments::parse(const QStringList& commandLine)
{
    LaunchArguments parsed;
    QString missingValue;
    const QStringList arguments = withoutQtOptions(commandLine, &missingValue);
    for (const QString& argument : arguments) {
        // Help is checked before the missing-value error and the link checks, so any help flag
        // prints help even beside a bad argument.
        if (helpOrNothing(argument) == Action::help) {
            parsed.m_action = Action::help;
            return parsed;
        }
    }
    // Returns a copy with the usage-error state set, so each refusal below is a single return.
    const auto refuse = [&parsed](const QString& why) {
        parsed.m_action = Action::usageError;
        parsed.m_errorText = why;
        return parsed;
    };
    if (!missingValue.isEmpty())
        return refuse(QStringLiteral("Missing value after %1").arg(missingValue));
    // With nothing left, the object is returned as constructed: no URL and no error text.
    if (arguments.isEmpty())
        return parsed;
    const QString& first = arguments.first();
    // Qt's options are already gone, so any remaining dash option is unknown, and it is refused
    // before it could be parsed as a URL.
    if (first.startsWith(u'-'))
        return refuse(QStringLiteral("Unknown option: %1").arg(first));
    const QUrl url(first, QUrl::StrictMode);
    // A word with no scheme, such as "settings", is reported as an unknown command rather than a
    // bad link.
    if (url.scheme().isEmpty())
        return refuse(QStringLiteral("Unknown command: %1").arg(first));
    if (url.scheme() != QLatin1String(kScheme))
        return refuse(QStringLiteral("Not a %1: link: %2").arg(QLatin1String(kScheme), first));
    // A link with the right scheme that strict parsing did not accept is refused here.
    if (!url.isValid())
        return refuse(QStringLiteral("Not a valid link: %1").arg(first));
    // Only one link is taken: a second argument is refused rather than ignored.
    if (arguments.size() > 1)
        return refuse(QStringLiteral("Unexpected argument: %1").arg(arguments.at(1)));
    parsed.m_url = url;
    return parsed;
}

QString LaunchArguments::helpText()
{
    return QStringLiteral(
        "Usage: vivra [glowmesh://…]\n"
        "       vivra create-preset [options]      (vivra create-preset --help)\n"
        "       vivra dominant-colors FILE [options] (vivra dominant-colors --help)\n"
        "\n"
        "Without arguments, opens the settings of the animated wallpaper, or brings the running\n"
        "window to the front. With a glowmesh: link, opens the link in the running window (or starts\n"
        "it with the link): glowmesh://navigate/root|preset|preset/lock-screen|more,\n"
        "glowmesh://create-preset/?name=NAME&colors=RRGGBB,RRGGBB,…\n");
}
