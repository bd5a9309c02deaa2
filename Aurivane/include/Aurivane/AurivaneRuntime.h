#pragma once

// The library's surface reachable by name: C functions that a host or the hook layer finds with
// dlsym. The settings object is passed as an opaque handle from VivraWallpaperSettings_sharedSettings.
// Main thread only.

class QWidget;

#define AURIVANE_EXPORT __attribute__((visibility("default")))

extern "C" {

AURIVANE_EXPORT void* VivraWallpaperSettings_sharedSettings();

AURIVANE_EXPORT bool VivraWallpaperSettings_isLockScreenVisible(void* settings);
AURIVANE_EXPORT bool VivraWallpaperSettings_isLockScreenCameraVisible(void* settings);
AURIVANE_EXPORT bool VivraWallpaperSettings_isLockScreenEmergencyCallVisible(void* settings);
AURIVANE_EXPORT bool VivraWallpaperSettings_isLockScreenInTransition(void* settings);
AURIVANE_EXPORT bool VivraWallpaperSettings_isPosterBoardVisible(void* settings);
AURIVANE_EXPORT bool VivraWallpaperSettings_isHomeScreenVisible(void* settings);
AURIVANE_EXPORT bool VivraWallpaperSettings_isScreenOn(void* settings);
AURIVANE_EXPORT bool VivraWallpaperSettings_isInCall(void* settings);
AURIVANE_EXPORT bool VivraWallpaperSettings_isInCallServiceVisible(void* settings);
AURIVANE_EXPORT bool VivraWallpaperSettings_isInLowPowerMode(void* settings);

AURIVANE_EXPORT void VivraWallpaperSettings_setIsLockScreenVisible(void* settings, bool value);
AURIVANE_EXPORT void VivraWallpaperSettings_setIsLockScreenCameraVisible(void* settings, bool value);
AURIVANE_EXPORT void VivraWallpaperSettings_setIsLockScreenEmergencyCallVisible(void* settings, bool value);
AURIVANE_EXPORT void VivraWallpaperSettings_setIsLockScreenInTransition(void* settings, bool value);
AURIVANE_EXPORT void VivraWallpaperSettings_setIsPosterBoardVisible(void* settings, bool value);
AURIVANE_EXPORT void VivraWallpaperSettings_setIsHomeScreenVisible(void* settings, bool value);
AURIVANE_EXPORT void VivraWallpaperSettings_setIsScreenOn(void* settings, bool value);
AURIVANE_EXPORT void VivraWallpaperSettings_setIsInCall(void* settings, bool value);
AURIVANE_EXPORT void VivraWallpaperSettings_setIsInCallServiceVisible(void* settings, bool value);
AURIVANE_EXPORT void VivraWallpaperSettings_setIsInLowPowerMode(void* settings, bool value);

// A new root controller, owned by parent (or by the caller when parent is null).
AURIVANE_EXPORT QWidget* AurivaneRootController_new(QWidget* parent);

} // extern "C"
