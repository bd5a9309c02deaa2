#include "DominantColorsCommand.h"

#include "CommandLine.h"
#include "VivraApp/HueprobeIntent.h"

#include "Hueprobe/DominantColors.h"

#include "platform/GlobalQueue.h"

#include <QFileInfo>
#include <QUrl>

#include <exception>
#include <future>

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

    HueprobeIntent intent;
    // A file manager may hand over a "file:" URL where a path is expected.
    const QString file = parser.positionalArguments().first();
    const QUrl url(file, QUrl::StrictMode);
    intent.inputImage = url.isLocalFile() && !QFileInfo::exists(file) ? url.toLocalFile() : file;
    intent.shouldOrderByLuminance = parser.isSet(sorted);
    intent.numberOfColors = numberOfColors;

    // The action never runs on the main thread: decoding and extraction go to the global queue.
    std::promise<QString> result;
    std::future<QString> answer = result.get_future();
    platform::globalAsync([&intent, &result] {
        try {
            result.set_value(intent.perform());
        } catch (...) {
            result.set_exception(std::current_exception());
        }
    });
    try {
        printLine(stdout, answer.get());
        return 0;
    } catch (const HueprobeIntent::Error& error) {
        // The action's own text first, as a shortcut would show it, then what was wrong.
        printLine(stderr, error.localizedDescription());
        if (!error.reason().isEmpty())
            printLine(stderr, error.reason());
    } catch (const Hueprobe::ImageColorException&) {
        // The extraction's error carries no text of its own.
        printLine(stderr, QStringLiteral("The colors could not be read from the image."));
    } catch (const std::exception& error) {
        printLine(stderr, QString::fromUtf8(error.what()));
    }
    return kExitActionFailed;
}
