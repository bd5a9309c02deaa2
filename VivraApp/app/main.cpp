// `vivra`: the settings application, its links and its two command-line actions.
#include "CreatePresetCommand.h"
#include "DominantColorsCommand.h"
#include "LaunchArguments.h"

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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr const char* kBundleIdentifier = "xy.halcyra.vivra";

// Help printed, or a usage error said: the status to end with. Nothing when the arguments start
// the window or go to the running one.
std::optional<int> finishedByArguments(const LaunchArguments& launch)
{
    switch (launch.action()) {
    case LaunchArguments::Action::help:
        std::fprintf(stdout, "%s", qUtf8Printable(LaunchArguments::helpText()));
        return 0;
    case LaunchArguments::Action::usageError:
        std::fprintf(stderr, "vivra: %s\n%s", qUtf8Printable(launch.errorText()), qUtf8Printable(LaunchArguments::helpText()));
        return 2;
    case LaunchArguments::Action::open:
        break;
    }
    return std::nullopt;
}

int runApplication(int argc, char** argv)
{
    // Decided before the application exists, so that help and errors need no display; with a
    // dash option among them Qt's own options (-platform NAME) are taken out first.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const bool qtOptionsPossible = std::any_of(raw.cbegin(), raw.cend(), [](const QString& argument) {
        return argument.startsWith(u'-') && LaunchArguments::parse({argument}).action() != LaunchArguments::Action::help;
    });
    if (!qtOptionsPossible) {
        if (const auto status = finishedByArguments(LaunchArguments::parse(raw)))
            return *status;
    }

    QApplication app(argc, argv);
    const LaunchArguments launch = LaunchArguments::parse(app.arguments().mid(1));
    if (const auto status = finishedByArguments(launch))
        return *status;
    const QUrl url = launch.url();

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
    window.placeOnScreen();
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
