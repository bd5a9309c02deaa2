// huecatch IMAGE-OR-LINK: makes a wallpaper preset from the colours of an image or a palette link.
#include "Huecatch/SaveError.h"
#include "Huecatch/ShareAttachment.h"
#include "Huecatch/ShareViewController.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace Huecatch;

namespace {

// Test seams. HUECATCH_TEST_OPENED_LINKS: append opened links to this file instead of handing
// them to the desktop. HUECATCH_TEST_POST_NAME: type this name and press Post once the preview
// has loaded, and show errors on stderr only.
constexpr const char* kOpenedLinksVariable = "HUECATCH_TEST_OPENED_LINKS";
constexpr const char* kPostNameVariable = "HUECATCH_TEST_POST_NAME";

bool openLink(const QUrl& link)
{
    const QString record = qEnvironmentVariable(kOpenedLinksVariable);
    if (record.isEmpty())
        return QDesktopServices::openUrl(link);
    QFile file(record);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return false;
    return file.write(link.toString(QUrl::FullyEncoded).toUtf8() + '\n') > 0;
}

void printError(const QString& text)
{
    std::fprintf(stderr, "huecatch: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("huecatch"));
    QApplication::setApplicationDisplayName(QStringLiteral("Huecatch"));
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QApplication::translate("main", "Makes a wallpaper preset from the colors of an image or a palette link."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("source"),
                                 QApplication::translate("main", "An image file, a file: URL or an https palette link."));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty()) {
        printError(localizedDescription(SaveError::invalidItemProvider));
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 1;
    }

    const bool scripted = qEnvironmentVariableIsSet(kPostNameVariable);
    ShareViewController sheet({ShareAttachment::fromArgument(arguments.first())}, openLink);

    QObject::connect(&sheet, &ShareViewController::requestCompleted, &app, [&](const QUrl& link, bool opened) {
        if (!opened)
            printError(QApplication::translate("main", "Could not open %1").arg(link.toString()));
        QTimer::singleShot(0, &app, [opened] { QApplication::exit(opened ? 0 : 1); });
    });
    QObject::connect(&sheet, &ShareViewController::requestCancelled, &app, [&](const QString& errorText) {
        if (!errorText.isEmpty())
            printError(errorText);
        QTimer::singleShot(0, &app, [&, errorText] {
            if (!errorText.isEmpty() && !scripted)
                QMessageBox::warning(nullptr, QApplication::applicationDisplayName(), errorText);
            QApplication::exit(1);
        });
    });
    if (scripted) {
        QObject::connect(&sheet, &ShareViewController::previewLoaded, &sheet, [&sheet] {
            if (sheet.nameField()->text().isEmpty()) {
                sheet.nameField()->setText(qEnvironmentVariable(kPostNameVariable));
                sheet.didSelectPost();
            }
        });
    }

    sheet.show();
    return app.exec();
}
