// `vivra`: the settings application, its links and its two command-line actions.
#include "CreatePresetCommand.h"
#include "DetachedStart.h"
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
#include "platform/LogText.h"
#include "platform/MainQueue.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QPointer>
#include <QTimer>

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
        // The refused argument is said as it was given, its control characters escaped.
        platform::printLine(stderr, QStringLiteral("vivra: ") + launch.errorText());
        std::fprintf(stderr, "%s", qUtf8Printable(LaunchArguments::helpText()));
        return 2;
    case LaunchArguments::Action::open:
        break;
    }
    return std::nullopt;
}

int runApplication(int argc, char** argv)
{
    // Decided before the application exists, so that help and errors need no display.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const LaunchArguments launch = LaunchArguments::parse(raw);
    if (const auto status = finishedByArguments(launch))
        return *status;
    // Forked here, before the application starts any thread.
    if (launch.action() == LaunchArguments::Action::open && !launch.url().isEmpty()) {
        if (const auto status = DetachedStart::detach())
            return *status;
    }

    QApplication app(argc, argv);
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
    // How a link went reaches its sender once it is known, after everything the link queued; the
    // link vivra was started with also ends the process that started it (the desktop's opener,
    // as a rule) with its outcome, which is all a sender without the bus learns.
    const auto open = [&window, &instance](const QUrl& link, bool startedWith) {
        const QPointer<SingleInstance> answering(&instance);
        window.panelView()->openURL(link, [answering, link, startedWith](const std::optional<QString>& outcome) {
            platform::mainAsync([answering, link, startedWith, outcome] {
                const bool failed = outcome && !outcome->isEmpty();
                if (failed)
                    platform::printLine(stderr, *outcome);
                if (outcome && answering)
                    answering->answerCreatePreset(link, *outcome);
                if (startedWith)
                    DetachedStart::ready(failed ? 1 : 0);
            });
        });
    };
    QObject::connect(&instance, &SingleInstance::urlReceived, &window, [open](const QUrl& link) { open(link, false); });
    QObject::connect(&instance, &SingleInstance::activateRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.placeOnScreen();
    window.show();
    if (!url.isEmpty()) {
        QTimer::singleShot(0, &window, [open, url] { open(url, true); });
    }
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    platform::installEscapingMessageHandler();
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
