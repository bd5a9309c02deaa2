#pragma once

#include <platform/HostPluginRegistry.h>

#include <QPointer>
#include <QWidget>

#include <string>

// The library's hook layer inside the home-screen host. Once the host has its screens it checks
// the process and the stored switches, creates the one root controller, puts it behind the lock
// screen, the home screen or both as the display mode selects, and feeds the host's events to the
// settings object. It reaches the settings object and the root controller by name, as the host
// would. Main thread only.
class AurivaneHooks {
public:
    // Run when the host reports ready (the library's load-time initialiser asks for that);
    // installs once.
    static void install();

    enum class Process { other, homeScreen, carPlay };
    static Process processOf(const std::string& bundleIdentifier);

private:
    struct Runtime {
        void* (*sharedSettings)() = nullptr;
        void (*setIsLockScreenVisible)(void*, bool) = nullptr;
        void (*setIsHomeScreenVisible)(void*, bool) = nullptr;
        void (*setIsLockScreenInTransition)(void*, bool) = nullptr;
        void (*setIsLockScreenCameraVisible)(void*, bool) = nullptr;
        void (*setIsLockScreenEmergencyCallVisible)(void*, bool) = nullptr;
        void (*setIsPosterBoardVisible)(void*, bool) = nullptr;
        void (*setIsInCallServiceVisible)(void*, bool) = nullptr;
        void (*setIsScreenOn)(void*, bool) = nullptr;
        QWidget* (*newRootController)(QWidget*) = nullptr;
    };

    AurivaneHooks(bool showInLockScreen, bool showInHomeScreen);

    static bool resolve(Runtime* runtime);
    void hostReady();
    void stateChanged(platform::HostState state, bool active);
    void appearanceChanged(platform::Appearance appearance);
    void placeWallpaper();
    // Shows the wallpaper in container as well (none: nowhere else).
    void mirrorWallpaper(QWidget* container);

    const bool m_showInLockScreen;
    const bool m_showInHomeScreen;
    Runtime m_runtime;
    void* m_settings = nullptr;
    QPointer<QWidget> m_rootController; // held for the life of the process
    QPointer<QWidget> m_mirror;         // child of the container it shows in
};
