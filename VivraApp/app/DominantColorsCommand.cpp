#include "DominantColorsCommand.h"

#include "VivraApp/HueprobeIntent.h"

#include "Hueprobe/DominantColors.h"

#include <QCommandLineParser>
#include <QThreadPool>

#include <cstdio>
#include <exception>
#include <future>

namespace {

constexpr int kExitActionFailed = 1;
constexpr int kExitUsage = 2;

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", qUtf8Printable(text));
}

} // namespace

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

    if (!parser.parse(arguments)) {
        printLine(stderr, parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        printLine(stdout, parser.helpText().replace(QStringLiteral("[options]"), QStringLiteral("dominant-colors [options]")));
        return 0;
    }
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
    intent.inputImage = parser.positionalArguments().first();
    intent.shouldOrderByLuminance = parser.isSet(sorted);
    intent.numberOfColors = numberOfColors;

    // The action never runs on the main thread: decoding and extraction go to the global pool.
    std::promise<QString> result;
    std::future<QString> answer = result.get_future();
    QThreadPool::globalInstance()->start([&intent, &result] {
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
        printLine(stderr, error.localizedDescription());
    } catch (const Hueprobe::ImageColorException&) {
        // The extraction's error carries no text of its own.
        printLine(stderr, QStringLiteral("The colors could not be read from the image."));
    } catch (const std::exception& error) {
        printLine(stderr, QString::fromUtf8(error.what()));
    }
    return kExitActionFailed;
}
