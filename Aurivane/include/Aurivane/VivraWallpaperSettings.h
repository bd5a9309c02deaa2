#pragma once

#include <platform/Throttle.h>

#include <QObject>

#include <cstdint>
#include <memory>

// What can be seen in the home-screen process right now, and from that whether the wallpaper
// must stand still (isPaused) and whether the lock-screen colours apply (isInLockScreen). The
// hook layer sets the visibility flags; the call and low-power flags also follow the telephony and
// power stand-ins by themselves. Every preferences notification raises shouldReloadDefaults.
//
// The published fields (isPaused, isInLockScreen, shouldReloadDefaults) announce every assignment
// through their changed signal, also when the value stays the same; observers that care compare.
// Main thread only, except where a function says otherwise.
class VivraWallpaperSettings : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPauseThrottleInterval{100};

    // The one instance of the process, created on first use from any thread. It is built on the
    // thread that asks first, without waiting for another, and then handed to the main thread,
    // where its signals are emitted and its throttle runs. Callable from any thread.
    static VivraWallpaperSettings& shared();

    // Published.
    bool isPaused() const { return m_state.isPaused; }
    bool isInLockScreen() const { return m_state.isInLockScreen; }
    std::int64_t shouldReloadDefaults() const { return m_state.shouldReloadDefaults; }

    // Stored preferences, read from the store at every call.
    double displayMode() const;
    bool isLowPowerModeAllowed() const;
    // The screens the stored display mode selects (DisplayMode).
    bool shouldDisplayInLockScreen() const;
    bool shouldDisplayInHomeScreen() const;

    // The ten flags. A setter stores and then recomputes the decision at once, without comparing
    // with the old value.
    bool isLockScreenVisible() const { return m_state.isLockScreenVisible; }
    bool isLockScreenCameraVisible() const { return m_state.isLockScreenCameraVisible; }
    bool isLockScreenEmergencyCallVisible() const { return m_state.isLockScreenEmergencyCallVisible; }
    bool isLockScreenInTransition() const { return m_state.isLockScreenInTransition; }
    bool isPosterBoardVisible() const { return m_state.isPosterBoardVisible; }
    bool isHomeScreenVisible() const { return m_state.isHomeScreenVisible; }
    bool isScreenOn() const { return m_state.isScreenOn; }
    bool isInCall() const { return m_state.isInCall; }
    bool isInCallServiceVisible() const { return m_state.isInCallServiceVisible; }
    bool isInLowPowerMode() const { return m_state.isInLowPowerMode; }
    void setIsLockScreenVisible(bool value);
    void setIsLockScreenCameraVisible(bool value);
    void setIsLockScreenEmergencyCallVisible(bool value);
    void setIsLockScreenInTransition(bool value);
    void setIsPosterBoardVisible(bool value);
    void setIsHomeScreenVisible(bool value);
    void setIsScreenOn(bool value);
    void setIsInCall(bool value);
    void setIsInCallServiceVisible(bool value);
    void setIsInLowPowerMode(bool value);

    // Re-read the number of calls and the low-power mode on the main thread. Callable from any
    // thread, as the platform's notifications may arrive on any thread.
    void callStatusChanged();
    void lowPowerModeChanged();

signals:
    void isPausedChanged(bool isPaused);
    void isInLockScreenChanged(bool isInLockScreen);
    void shouldReloadDefaultsChanged(std::int64_t shouldReloadDefaults);

private:
    friend class VivraWallpaperSettingsTestAccess;

    explicit VivraWallpaperSettings(std::unique_ptr<platform::ThrottleTimer> pauseTimer);

    void updateStatus();
    bool shouldEnableDynamicWallpaper() const;
    void followSystemState();
    // Back to the values of a new instance (the shared one, between test cases).
    void startAfresh();
    void preferencesChanged();
    void setIsPaused(bool value);

    platform::Throttle<bool> m_isPausedSubject;
    // What a new instance starts with; startAfresh assigns a fresh one.
    struct State {
        bool isPaused = false;
        bool isInLockScreen = false;
        std::int64_t shouldReloadDefaults = 0;

        bool isLockScreenVisible = false;
        bool isLockScreenCameraVisible = false;
        bool isLockScreenEmergencyCallVisible = false;
        bool isLockScreenInTransition = false;
        bool isPosterBoardVisible = false;
        bool isHomeScreenVisible = false;
        bool isScreenOn = true;
        bool isInCall = false;
        bool isInCallServiceVisible = false;
        bool isInLowPowerMode = false;
    };
    State m_state;
};
