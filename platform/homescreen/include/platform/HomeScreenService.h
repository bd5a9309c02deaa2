#pragma once

// The home-screen stand-in's D-Bus services on the session bus. The home-screen process serves
// them; the settings application calls them.
namespace platform::homescreen {

inline constexpr const char* kServiceName = "xy.halcyra.HomeScreen";
inline constexpr const char* kObjectPath = "/xy/halcyra/HomeScreen";

// Relaunch(s reason, u options, s targetUrl): restarts the home screen, then opens targetUrl
// (empty: none). A target longer than 262144 characters, with a control character or that is not
// an absolute URL is dropped and answered with the error "xy.halcyra.HomeScreen.Error.InvalidTarget";
// the home screen restarts all the same. Returns nothing.
inline constexpr const char* kRelaunchInterface = "xy.halcyra.HomeScreen.Relaunch";
inline constexpr const char* kRelaunchMethod = "Relaunch";

// ClearVideo(); SetImages(s appearance, ay png, s optionsName, i wallpaperMode, d parallaxFactor,
// i location, i style): appearance "light" or "dark", png the image as a PNG file, optionsName
// e.g. "1234.Aurivane.Light", location 3 (lock screen and home screen).
inline constexpr const char* kWallpaperInterface = "xy.halcyra.HomeScreen.Wallpaper";
inline constexpr const char* kClearVideoMethod = "ClearVideo";
inline constexpr const char* kSetImagesMethod = "SetImages";

inline constexpr int kWallpaperLocationBoth = 3;

// The end of the CarPlay wallpaper process's program path: the settings application stops the
// process it finds under it, and the CarPlay stand-in runs under it.
inline constexpr const char* kCarPlayWallpaperProgramPath = "/Applications/CarPlayWallpaper.app/CarPlayWallpaper";

} // namespace platform::homescreen
