// `vivra`: the settings application, its links and its two command-line actions.
#include "CreatePresetCommand.h"
#include "DominantColorsCommand.h"
#include "PreviewWindow.h"

#include "VivraApp/OpenURL.h"
#include "VivraApp/SingleInstance.h"
#include "VivraApp/ViewModel.h"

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

ViewModel::ColorScheme currentColorScheme()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128 ? ViewModel::ColorScheme::dark : ViewModel::ColorScheme::light;
}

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

    ViewModel model(currentColorScheme());
    PreviewWindow window(model);
    QObject::connect(&instance, &SingleInstance::urlReceived, &model, [&model](const QUrl& received) { handleOpenURL(received, model); });
    QObject::connect(&instance, &SingleInstance::activateRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();
    if (!url.isEmpty())
        QTimer::singleShot(0, &model, [&model, url] { handleOpenURL(url, model); });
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
