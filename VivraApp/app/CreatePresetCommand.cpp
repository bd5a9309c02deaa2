#include "CreatePresetCommand.h"

#include "VivraApp/NewPresetIntent.h"

#include "shared/VivraPresetUserDefined.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kExitActionFailed = 1;
constexpr int kExitUsage = 2;

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", qUtf8Printable(text));
}

} // namespace

int runCreatePresetCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(NewPresetIntent::title() + QStringLiteral(": ") + NewPresetIntent::description());
    parser.addHelpOption();
    const QCommandLineOption light(QStringLiteral("apply-to-light-mode"), NewPresetIntent::shouldApplyToLightModeTitle());
    const QCommandLineOption dark(QStringLiteral("apply-to-dark-mode"), NewPresetIntent::shouldApplyToDarkModeTitle());
    const QCommandLineOption replace(QStringLiteral("replace-existing"), NewPresetIntent::shouldReplaceExistingTitle());
    const QCommandLineOption colors(QStringLiteral("color-string"), NewPresetIntent::colorStringTitle(), QStringLiteral("colors"));
    const QCommandLineOption name(QStringLiteral("preset-name"), NewPresetIntent::presetNameTitle(), QStringLiteral("name"));
    parser.addOptions({light, dark, replace, colors, name});

    // The sub-command's name stands where the program's name would.
    if (!parser.parse(arguments)) {
        printLine(stderr, parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        printLine(stdout, parser.helpText().replace(QStringLiteral("[options]"), QStringLiteral("create-preset [options]")));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printLine(stderr, QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));
        return kExitUsage;
    }

    NewPresetIntent intent;
    intent.shouldApplyToLightMode = parser.isSet(light);
    intent.shouldApplyToDarkMode = parser.isSet(dark);
    intent.shouldReplaceExisting = parser.isSet(replace);
    // A missing colour string is an empty one, which the action refuses with its own text.
    intent.colorString = parser.value(colors);
    if (parser.isSet(name))
        intent.presetName = parser.value(name);

    try {
        const bool result = intent.perform();
        printLine(stdout, result ? QStringLiteral("true") : QStringLiteral("false"));
        return 0;
    } catch (const NewPresetIntent::Error& error) {
        printLine(stderr, error.localizedDescription());
    } catch (const std::exception& error) {
        printLine(stderr, QString::fromUtf8(error.what()));
    }
    return kExitActionFailed;
}
