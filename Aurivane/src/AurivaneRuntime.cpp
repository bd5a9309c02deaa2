/*
 * Gives the settings object and the root controller C entry points that a host or the hook layer
 * can find by name. The settings handle is the address of the shared instance. One macro generates
 * a getter and a setter for each flag, and the last function builds a root controller on request.
 */
#include "Aurivane/AurivaneRuntime.h"

#include "Aurivane/AurivaneRootController.h"
#include "Aurivane/VivraWallpaperSettings.h"

namespace {

VivraWallpaperSettings& settingsOf(void* handle)
{
    // The handle must be a pointer returned by VivraWallpaperSettings_sharedSettings, because the
    // cast relies on it.
    return *static_cast<VivraWallpaperSettings*>(handle);
}

} // namespace

extern "C" {

void* VivraWallpaperSettings_sharedSettings()
{
    return &VivraWallpaperSettings::shared();
}

// Expands to both accessors of a flag. For example, (isScreenOn, IsScreenOn) yields
// VivraWallpaperSettings_isScreenOn and VivraWallpaperSettings_setIsScreenOn, and each forwards to
// the member of the same name.
#define VIVRA_RUNTIME_FLAG(name, Name)                                \
    bool VivraWallpaperSettings_##name(void* settings)                \
    {                                                                 \
        return settingsOf(settings).name();                           \
    }                                                                 \
    void VivraWallpaperSettings_set##Name(void* settings, bool value) \
    {                                                                 \
        settingsOf(settings).set##Name(value);                        \
    }

VIVRA_RUNTIME_FLAG(isLockScreenVisible, IsLockScreenVisible)
VIVRA_RUNTIME_FLAG(isLockScreenCameraVisible, IsLockScreenCameraVisible)
VIVRA_RUNTIME_FLAG(isLockScreenEmergencyCallVisible, IsLockScreenEmergencyCallVisible)
VIVRA_RUNTIME_FLAG(isLockScreenInTransition, IsLockScreenInTransition)
VIVRA_RUNTIME_FLAG(isPosterBoardVisible, IsPosterBoardVisible)
VIVRA_RUNTIME_FLAG(isHomeScreenVisible, IsHomeScreenVisible)
VIVRA_RUNTIME_FLAG(isScreenOn, IsScreenOn)
VIVRA_RUNTIME_FLAG(isInCall, IsInCall)
VIVRA_RUNTIME_FLAG(isInCallServiceVisible, IsInCallServiceVisible)
VIVRA_RUNTIME_FLAG(isInLowPowerMode, IsInLowPowerMode)

#undef VIVRA_RUNTIME_FLAG

QWidget* AurivaneRootController_new(QWidget* parent)
{
    return new AurivaneRootController(parent);
}

} // extern "C"
