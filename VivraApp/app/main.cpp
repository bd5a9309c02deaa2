// `vivra`: the settings application, its links and its two command-line actions.
#include "CreatePresetCommand.h"
#include "DominantColorsCommand.h"

#include "VivraApp/OpenURL.h"
#include "VivraApp/SingleInstance.h"
#include "VivraApp/ViewModel.h"
#include "VivraAppUi/window/AppVersion.h"
#include "VivraAppUi/window/ContentView.h"
#include "VivraAppUi/panel/PanelView.h"
#include "VivraAppUi/window/WindowStyle.h"

#include "platform/Device.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kBundleIdentifier = "xy.halcyra.vivra";

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() > 1) {
        std::fprintf(stderr, "Usage: vivra [glowmesh://…] | vivra create-preset … | vivra dominant-colors FILE\n");
        return 2;
    }
    const QUrl url = arguments.isEmpty() ? QUrl() : QUrl(arguments.first());
    if (!arguments.isEmpty() && !url.isValid()) {
        std::fprintf(stderr, "Not a valid link: %s\n", qUtf8Printable(arguments.first()));
        return 2;
    }

    SingleInstance instance;
    if (instance.claim() == SingleInstance::Role::secondary) {
        const bool forwarded = url.isEmpty() ? SingleInstance::activateRunning() : SingleInstance::forwardURL(url);
        if (forwarded)
            return 0;
        std::fprintf(stderr, "The running Vivra did not answer.\n");
        return 1;
    }

    app.setApplicationVersion(appVersion());
    WindowStyle::shared().setColorScheme(WindowStyle::desktopColorScheme());
    // A confirmed switch ends the application itself, once the home screen has answered.
    app.setQuitOnLastWindowClosed(false);
    ContentView window(WindowStyle::shared().colorScheme());
    QObject::connect(&window, &ContentView::closed, &app, [](bool confirming) {
        if (!confirming)
            QCoreApplication::quit();
    });
    QObject::connect(&instance, &SingleInstance::urlReceived, &window, [&window](const QUrl& received) { window.panelView()->openURL(received); });
    QObject::connect(&instance, &SingleInstance::activateRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();
    if (!url.isEmpty())
        QTimer::singleShot(0, &window, [&window, url] { window.panelView()->openURL(url); });
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    platform::Device::setBundleIdentifier(kBundleIdentifier);
    // The actions run without a window or a display.
    if (argc > 1 && (std::strcmp(argv[1], "create-preset") == 0 || std::strcmp(argv[1], "dominant-colors") == 0)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("vivra"));
        const QStringList arguments = app.arguments().mid(1);
        return std::strcmp(argv[1], "create-preset") == 0 ? runCreatePresetCommand(arguments)
                                                           : runDominantColorsCommand(arguments);
    }
    return runApplication(argc, argv);
}
