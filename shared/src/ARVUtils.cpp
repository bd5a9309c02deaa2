/*
 * Process-level helpers for leaving or restyling the app. suspend minimizes every visible
 * top-level window and counts the request. A clear exit stops the CarPlay wallpaper process, asks
 * the home screen over the session D-Bus to relaunch with an optional URL, and terminates on the
 * main queue once the reply arrives. Termination goes through a mutex-guarded seam, so a
 * replacement handler can stand in for QCoreApplication::exit(0). setWallpaperImage sends a PNG to
 * the home screen with blocking D-Bus calls, clearing any video wallpaper first.
 */
#include "shared/ARVUtils.h"

#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/HomeScreenService.h"
#include "platform/MainQueue.h"
#include "platform/ProcessTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <atomic>
#include <csignal>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcUtils, "vivra.shared.utils")

std::atomic<int> g_suspendRequests{0};

// Holds the replaceable termination handler; an empty handler means the default exit.
struct TerminateSeam {
    std::mutex lock; // guards handler
    std::function<void()> handler;
};

TerminateSeam& terminateSeam()
{
    static TerminateSeam seam;
    return seam;
}

// Copies the handler under the lock and calls it outside it, so a handler that itself calls
// setTerminateHandler does not deadlock on the mutex.
void terminateWithSuccess()
{
    std::function<void()> handler;
    {
        TerminateSeam& seam = terminateSeam();
        std::lock_guard guard(seam.lock);
        handler = seam.handler;
    }
    if (handler)
        handler();
    else
        QCoreApplication::exit(0);
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size check comes first so the subtraction cannot wrap; an empty suffix matches any text.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void stopCarPlayWallpaper()
{
    for (pid_t pid : platform::ProcessTable::processIds()) {
        // Pid 0 and pid 1 are never candidates, so the system's first process cannot receive
        // SIGTERM.
        if (pid <= 1)
            continue;
        const auto path = platform::ProcessTable::executablePath(pid);
        if (!path || !endsWith(*path, ARVUtils::kCarPlayWallpaperPathSuffix))
            continue;
        if (platform::ProcessTable::sendSignal(pid, SIGTERM) != 0)
            qCWarning(lcUtils) << "could not stop the CarPlay wallpaper process" << pid;
        // Only the first matching process is signalled, and the search ends there even if the
        // signal failed.
        return;
    }
}

QDBusMessage homeScreenCall(const char* interface, const char* method)
{
    return QDBusMessage::createMethodCall(platform::homescreen::kServiceName, platform::homescreen::kObjectPath,
                                          interface, method);
}

} // namespace

void ARVUtils::suspend()
{
    // The count rises even in a non-GUI application, where there are no windows to minimize.
    g_suspendRequests.fetch_add(1, std::memory_order_relaxed);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Following the windows from before they go, so the move to the background is seen.
        platform::Application::instance();
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow* window : windows) {
            if (!window->isVisible())
                continue;
            const Qt::WindowStates before = window->windowStates();
            window->showMinimized();
            // Told as the platform tells it: without a window manager nobody reports the change
            // back, and a widget window would go on thinking it is shown and never come back.
            QWindowStateChangeEvent changed(before);
            QCoreApplication::sendEvent(window, &changed);
        }
    }
}

int ARVUtils::suspendRequestCount()
{
    return g_suspendRequests.load(std::memory_order_relaxed);
}

void ARVUtils::performClearExit()
{
    performClearExitWithURL(QUrl());
}

void ARVUtils::performClearExitWithURL(const QUrl& url)
{
    stopCarPlayWallpaper();

    QDBusMessage relaunch = homeScreenCall(platform::homescreen::kRelaunchInterface, platform::homescreen::kRelaunchMethod);
    relaunch << QString::fromLatin1(kRelaunchReason) << kRelaunchOptions
             << (url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded));
    // The watcher has no parent; it is freed only through deleteLater in its own finished handler.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(relaunch));
    // The answer is not inspected: the application ends either way.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher] {
        watcher->deleteLater();
        // Termination is posted to the main queue rather than run inside the D-Bus reply handler.
        platform::mainAsync(terminateWithSuccess);
    });
}

void ARVUtils::setTerminateHandler(std::function<void()> handler)
{
    TerminateSeam& seam = terminateSeam();
    std::lock_guard guard(seam.lock);
    seam.handler = std::move(handler);
}

bool ARVUtils::setWallpaperImage(const QImage& image, long long interfaceStyle, QString* error)
{
    // On system version 16 and later nothing is sent to the home screen, and success is reported.
    if (platform::Device::current().majorSystemVersion() >= 16)
        return true;
    // error may be null, in which case only false is returned.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Only style 2 counts as dark; every other value, for example 1, sends "light" and the name
    // "1234.Aurivane.Light".
    const bool dark = interfaceStyle == 2;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return fail(QStringLiteral("the image could not be encoded as PNG"));

    QDBusConnection bus = QDBusConnection::sessionBus();
    // If clearing the video wallpaper fails, the images are never sent.
    const QDBusMessage cleared = bus.call(homeScreenCall(platform::homescreen::kWallpaperInterface, platform::homescreen::kClearVideoMethod));
    if (cleared.type() == QDBusMessage::ErrorMessage)
        return fail(QStringLiteral("the home screen did not clear the video wallpaper: %1").arg(cleared.errorMessage()));
    QDBusMessage setImages = homeScreenCall(platform::homescreen::kWallpaperInterface, platform::homescreen::kSetImagesMethod);
    setImages << QString::fromLatin1(dark ? "dark" : "light") << png
              << QStringLiteral("1234.Aurivane.%1").arg(QLatin1String(dark ? "Dark" : "Light"))
              << static_cast<int>(interfaceStyle) << 0.0 << platform::homescreen::kWallpaperLocationBoth
              << static_cast<int>(interfaceStyle);
    const QDBusMessage set = bus.call(setImages);
    if (set.type() == QDBusMessage::ErrorMessage)
        return fail(QStringLiteral("the home screen did not take the wallpaper: %1").arg(set.errorMessage()));
    return true;
}
