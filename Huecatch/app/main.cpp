// huecatch IMAGE-OR-LINK: makes a wallpaper preset from the colours of an image or a palette link.
#include "Huecatch/PresetLinkDelivery.h"
#include "Huecatch/ShareAttachment.h"
#include "Huecatch/ShareViewController.h"

#include "platform/LogText.h"
#include "platform/UsageText.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

using namespace Huecatch;

namespace {

// Test seams. HUECATCH_TEST_OPENED_LINKS: append opened links to this file instead of handing
// them to the desktop's opener. HUECATCH_TEST_POST_NAME: type this name and press Post once the
// preview has loaded, and show errors on stderr only.
constexpr const char* kOpenedLinksVariable = "HUECATCH_TEST_OPENED_LINKS";
constexpr const char* kPostNameVariable = "HUECATCH_TEST_POST_NAME";
// HUECATCH_TEST_CANCEL: press Cancel as soon as the sheet is up, while its colours still load.
constexpr const char* kCancelVariable = "HUECATCH_TEST_CANCEL";
// HUECATCH_TEST_ANSWER_TIMEOUT_MS: wait this long for the opener and the settings application.
constexpr const char* kAnswerTimeoutVariable = "HUECATCH_TEST_ANSWER_TIMEOUT_MS";

void recordLink(const QUrl& link, const QString& record, const ShareViewController::OpenCompletion& done)
{
    QFile file(record);
    if (!file.open(QIODevice::Append | QIODevice::Text) || file.write(link.toString(QUrl::FullyEncoded).toUtf8() + '\n') <= 0)
        done(QApplication::translate("main", "Could not open the preset link: could not record it in %1: %2").arg(record, file.errorString()));
    else
        done(QString());
}

void printError(const QString& text)
{
    // File names and links are outside input: no escape sequence of theirs reaches the terminal.
    std::fprintf(stderr, "huecatch: %s\n", qUtf8Printable(platform::escapedControlCharacters(text)));
}

} // namespace

int main(int argc, char** argv)
{
    platform::installEscapingMessageHandler();

    // Parsed before the application exists, so that help and usage errors need no display.
    QCommandLineParser parser;
    parser.setApplicationDescription(QApplication::translate("main", "Makes a wallpaper preset from the colors of an image or a palette link."));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("source"),
                                 QApplication::translate("main", "An image file, a file: URL or an https palette link."));
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const QString usage = platform::helpTextFor(parser, QStringLiteral("huecatch"));
    // Parsed here rather than by the parser itself, whose error would print an argument raw.
    if (!parser.parse(raw)) {
        printError(parser.errorText());
        std::fprintf(stderr, "%s", qUtf8Printable(usage));
        return 1;
    }
    if (parser.isSet(help)) {
        std::fprintf(stdout, "%s", qUtf8Printable(usage));
        return 0;
    }
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty()) {
        printError(QApplication::translate("main", "Nothing to make a preset from: give an image file, a file: URL or an https palette link."));
        std::fprintf(stderr, "%s", qUtf8Printable(usage));
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("huecatch"));
    QApplication::setApplicationDisplayName(QStringLiteral("Huecatch"));
    QApplication::setQuitOnLastWindowClosed(false);

    const bool scripted = qEnvironmentVariableIsSet(kPostNameVariable);
    PresetLinkDelivery delivery;
    bool timeoutSet = false;
    if (const int timeout = qEnvironmentVariableIntValue(kAnswerTimeoutVariable, &timeoutSet); timeoutSet && timeout > 0)
        delivery.setAnswerTimeout(std::chrono::milliseconds(timeout));
    const QString record = qEnvironmentVariable(kOpenedLinksVariable);
    // The sheet starts the thread that reads its colours, which memory may not allow.
    std::optional<ShareViewController> madeSheet;
    try {
        madeSheet.emplace(std::vector{ShareAttachment::fromArgument(arguments.first())},
                          [&](const QUrl& link, const ShareViewController::OpenCompletion& done) {
                              if (record.isEmpty())
                                  delivery.deliver(link, done);
                              else
                                  recordLink(link, record, done);
                          });
    } catch (const std::system_error&) {
        printError(QApplication::translate("main", "There was not enough memory to start reading the colors."));
        return 1;
    }
    ShareViewController& sheet = *madeSheet;

    // Every error ends the same way: the reason on stderr and in front of the person, status 1.
    const auto fail = [&](const QString& errorText) {
        if (!errorText.isEmpty())
            printError(errorText);
        QTimer::singleShot(0, &app, [&, errorText] {
            if (!errorText.isEmpty() && !scripted)
                QMessageBox::warning(nullptr, QApplication::applicationDisplayName(), errorText);
            QApplication::exit(1);
        });
    };
    QObject::connect(&sheet, &ShareViewController::requestCompleted, &app, [&](const QUrl&, const QString& openFailure) {
        if (!openFailure.isEmpty())
            fail(openFailure);
        else
            QTimer::singleShot(0, &app, [] { QApplication::exit(0); });
    });
    QObject::connect(&sheet, &ShareViewController::requestCancelled, &app, fail);
    if (scripted) {
        QObject::connect(&sheet, &ShareViewController::previewLoaded, &sheet, [&sheet] {
            if (sheet.nameField()->text().isEmpty()) {
                sheet.nameField()->setText(qEnvironmentVariable(kPostNameVariable));
                sheet.didSelectPost();
            }
        });
    }

    if (qEnvironmentVariableIsSet(kCancelVariable))
        QTimer::singleShot(0, &sheet, [&sheet] { sheet.cancelButton()->click(); });

    sheet.show();
    return app.exec();
}
