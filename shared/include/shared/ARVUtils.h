#pragma once

#include "platform/HomeScreenService.h"

#include <QImage>
#include <QUrl>

#include <functional>

// The system services the settings application calls: leaving for the background, restarting the
// home screen, and the static wallpaper of older systems.
class ARVUtils {
public:
    ARVUtils() = delete;

    static constexpr const char* kCarPlayWallpaperPathSuffix = platform::homescreen::kCarPlayWallpaperProgramPath;
    static constexpr const char* kRelaunchReason = "Aurivane";
    static constexpr unsigned kRelaunchOptions = 2;

    // Sends the application to the background, as if the user had left it: the request is
    // recorded (suspendRequestCount) and the shown windows are minimised, which
    // platform::Application reports as the background phase until a window is back. Main thread
    // only.
    static void suspend();
    static int suspendRequestCount();

    // performClearExitWithURL with no URL.
    static void performClearExit();
    // Stops the first CarPlay wallpaper process (SIGTERM; processes in ascending id order, ids
    // above 1, executable path ending in kCarPlayWallpaperPathSuffix), asks the home screen to
    // relaunch and open url (empty: none), and, once the answer or an error arrives, ends the
    // application on the main queue. Main thread only.
    static void performClearExitWithURL(const QUrl& url);

    // How the application ends (default: QCoreApplication::exit(0)); tests watch it instead.
    // Runs on the main thread. An empty handler restores the default.
    static void setTerminateHandler(std::function<void()> handler);

    // Below system version 16 only: hands image to the home screen as the static wallpaper of
    // both screens for the appearance of interfaceStyle (2 dark, anything else light). Blocks
    // until the home screen has answered. Returns false, with the reason in *error, when the image
    // cannot be encoded or the home screen answers either call with an error (or not at all).
    // Callable from any thread.
    static bool setWallpaperImage(const QImage& image, long long interfaceStyle, QString* error = nullptr);
};
