/*
 * Runs the preset-creating action from the command line. It builds a Qt option parser from
 * NewPresetIntent's texts, checks the arguments, fills a NewPresetIntent and calls perform().
 * Usage problems return kExitUsage before the action runs. The result "true" or "false" goes to
 * stdout with status 0, and a thrown error's text goes to stderr with kExitActionFailed. Log
 * notices raised meanwhile are written after that line.
 */
#include "CreatePresetCommand.h"

#include "CommandLine.h"
#include "VivraApp/NewPresetIntent.h"

#include "platform/HeldLogMessages.h"

#include "shared/VivraPresetUserDefined.h"

#include <QDir>

#include <chrono>

using namespace commandline;

int runCreatePresetCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(NewPresetIntent::title() + QStringLiteral(": ") + NewPresetIntent::description());
    parser.addHelpOption();
    // Each parameter's title, and its description where it has one, as the shortcuts service shows them.
    const auto described = [](const QString& title, const QString& description = QString()) {
        // For example, title "A" with description "B" gives "A: B", and an empty description
        // leaves just "A".
        return description.isEmpty() ? title : title + QStringLiteral(": ") + description;
    };
    const QCommandLineOption light(QStringLiteral("apply-to-light-mode"), described(NewPresetIntent::shouldApplyToLightModeTitle()));
    const QCommandLineOption dark(QStringLiteral("apply-to-dark-mode"), described(NewPresetIntent::shouldApplyToDarkModeTitle()));
    const QCommandLineOption replace(QStringLiteral("replace-existing"), described(NewPresetIntent::shouldReplaceExistingTitle(),
                                                                                  NewPresetIntent::shouldReplaceExistingDescription()));
    const QCommandLineOption colors(QStringLiteral("color-string"),
                                    described(NewPresetIntent::colorStringTitle(), NewPresetIntent::colorStringDescription()),
                                    QStringLiteral("colors"));
    const QCommandLineOption name(QStringLiteral("preset-name"), described(NewPresetIntent::presetNameTitle()), QStringLiteral("name"));
    parser.addOptions({light, dark, replace, colors, name});

    // Help and parse errors end here, before the colour check, so --help works without
    // --color-string.
    if (const auto finished = parseOrFinish(parser, arguments, QStringLiteral("create-preset")))
        return *finished;
    if (!parser.positionalArguments().isEmpty()) {
        printLine(stderr, QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));
        return kExitUsage;
    }

    // The colour string is the only required option. The flags read false when absent, and
    // presetName is left unset without --preset-name.
    if (!parser.isSet(colors)) {
        printLine(stderr, NewPresetIntent::missingColorStringText());
        return kExitUsage;
    }

    // The log's notices (no session bus, a preferences file left alone) follow the action's text,
    // which stays on the first line; the action's own notice of a wait goes out at once.
    platform::HeldLogMessages held;

    NewPresetIntent intent;
    intent.shouldApplyToLightMode = parser.isSet(light);
    intent.shouldApplyToDarkMode = parser.isSet(dark);
    intent.shouldReplaceExisting = parser.isSet(replace);
    intent.colorString = parser.value(colors);
    if (parser.isSet(name))
        intent.presetName = parser.value(name);
    // The patience is copied into the lambda here and printed as seconds with a fraction, e.g. a
    // 1500 ms patience as 1.5.
    intent.waitingForOtherSave = [patience = intent.lockPatience] {
        printLine(stderr, QStringLiteral("Waiting for another program that saves presets in the folder %1 (at most %2 s)")
                              .arg(QDir::toNativeSeparators(QDir::cleanPath(presetsDirectoryURL().toLocalFile())))
                              .arg(std::chrono::duration<double>(patience).count()));
    };

    // status becomes 0 only once perform() returns, so every caught exception leaves it at
    // kExitActionFailed.
    int status = kExitActionFailed;
    QString line;
    try {
        line = intent.perform() ? QStringLiteral("true") : QStringLiteral("false");
        status = 0;
    } catch (const NewPresetIntent::Error& error) {
        line = error.localizedDescription();
    } catch (const std::exception& error) {
        line = QString::fromUtf8(error.what());
    }
    printLine(status == 0 ? stdout : stderr, line);
    // Held notices go out after the result or error line, so that line stays first.
    held.writeHeld();
    return status;
}
