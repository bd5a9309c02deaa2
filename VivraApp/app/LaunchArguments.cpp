#include "LaunchArguments.h"

namespace {

constexpr const char* kScheme = "glowmesh";

LaunchArguments::Action helpOrNothing(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") || argument == QLatin1String("-?")
        ? LaunchArguments::Action::help
        : LaunchArguments::Action::open;
}

} // namespace

LaunchArguments LaunchArguments::parse(const QStringList& arguments)
{
    LaunchArguments parsed;
    for (const QString& argument : arguments) {
        if (helpOrNothing(argument) == Action::help) {
            parsed.m_action = Action::help;
            return parsed;
        }
    }
    const auto refuse = [&parsed](const QString& why) {
        parsed.m_action = Action::usageError;
        parsed.m_errorText = why;
        return parsed;
    };
    if (arguments.isEmpty())
        return parsed;
    const QString& first = arguments.first();
    if (first.startsWith(u'-'))
        return refuse(QStringLiteral("Unknown option: %1").arg(first));
    const QUrl url(first, QUrl::StrictMode);
    if (url.scheme().isEmpty())
        return refuse(QStringLiteral("Unknown command: %1").arg(first));
    if (url.scheme() != QLatin1String(kScheme))
        return refuse(QStringLiteral("Not a %1: link: %2").arg(QLatin1String(kScheme), first));
    if (!url.isValid())
        return refuse(QStringLiteral("Not a valid link: %1").arg(first));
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
