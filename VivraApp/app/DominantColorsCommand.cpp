#include "DominantColorsCommand.h"

#include "CommandLine.h"
#include "VivraApp/HueprobeIntent.h"

#include "Hueprobe/DominantColors.h"

#include "platform/HeldLogMessages.h"

#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

using namespace commandline;

int runDominantColorsCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(HueprobeIntent::title() + QStringLiteral(": ") + HueprobeIntent::description());
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), HueprobeIntent::inputImageTitle());
    const QCommandLineOption sorted(QStringLiteral("sorted"), HueprobeIntent::shouldOrderByLuminanceTitle());
    const QCommandLineOption count(QStringLiteral("number-of-colors"), HueprobeIntent::numberOfColorsTitle(),
                                   QStringLiteral("1-8"), QString::number(HueprobeIntent::kDefaultNumberOfColors));
    parser.addOptions({sorted, count});

    if (const auto finished = parseOrFinish(parser, arguments, QStringLiteral("dominant-colors")))
        return *finished;
    if (parser.positionalArguments().size() != 1) {
        printLine(stderr, QStringLiteral("Give one image file."));
        return kExitUsage;
    }
    bool isNumber = false;
    const int numberOfColors = parser.value(count).toInt(&isNumber);
    if (!isNumber || numberOfColors < HueprobeIntent::kMinNumberOfColors || numberOfColors > HueprobeIntent::kMaxNumberOfColors) {
        printLine(stderr, QStringLiteral("%1 must be a whole number from %2 to %3.")
                              .arg(HueprobeIntent::numberOfColorsTitle())
                              .arg(HueprobeIntent::kMinNumberOfColors)
                              .arg(HueprobeIntent::kMaxNumberOfColors));
        return kExitUsage;
    }

    // The image readers' own messages would come before the action's text, which says what was
    // wrong in its own words: they follow it.
    platform::HeldLogMessages held;

    HueprobeIntent intent;
    // A file manager may hand over a "file:" URL where a path is expected.
    const QString file = parser.positionalArguments().first();
    const QUrl url(file, QUrl::StrictMode);
    intent.inputImage = url.isLocalFile() && !QFileInfo::exists(file) ? url.toLocalFile() : file;
    intent.shouldOrderByLuminance = parser.isSet(sorted);
    intent.numberOfColors = numberOfColors;

    // The action never runs on the main thread: decoding and extraction run on a thread of their
    // own, which is joined. Only texts cross back, owned by the main thread once the worker has
    // ended: an exception object handed across would still be the worker's while it is read. A
    // thread of its own, not one of the global pool: where no thread can be started (memory
    // short), the pool would leave the action queued for ever.
    struct Outcome {
        bool succeeded = false;
        QStringList lines; // the colours, or the error's lines
    };
    Outcome outcome; // the worker's alone until it is joined
    try {
        std::thread worker([&intent, &outcome] {
            try {
                outcome.lines = {intent.perform()};
                outcome.succeeded = true;
            } catch (const HueprobeIntent::Error& error) {
                // The action's own text first, as a shortcut would show it, then what was wrong.
                outcome.lines = {error.localizedDescription()};
                if (!error.reason().isEmpty())
                    outcome.lines.append(error.reason());
            } catch (const Hueprobe::ImageColorException&) {
                // The extraction's error carries no text of its own.
                outcome.lines = {QStringLiteral("The colors could not be read from the image.")};
            } catch (const std::bad_alloc&) {
                outcome.lines = {QStringLiteral("There was not enough memory to run the action.")};
            } catch (const std::exception& error) {
                outcome.lines = {QString::fromUtf8(error.what())};
            }
        });
        worker.join();
    } catch (const std::system_error&) {
        outcome.lines = {QStringLiteral("There was not enough memory to run the action.")};
    }
    for (const QString& line : outcome.lines)
        printLine(outcome.succeeded ? stdout : stderr, line);
    // An empty line is the action's result; only the terminal learns why.
    if (outcome.succeeded && outcome.lines.value(0).isEmpty()) {
        printLine(stderr, QStringLiteral("The image “%1” has no pixel opaque enough to count: it has no colors.")
                              .arg(QFileInfo(intent.inputImage).fileName()));
    }
    held.writeHeld();
    if (outcome.succeeded)
        return 0;
    return kExitActionFailed;
}
