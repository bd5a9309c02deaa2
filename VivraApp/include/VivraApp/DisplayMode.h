#pragma once

#include <QString>

// Where the wallpaper shows, from the stored "displayMode" value.
enum class DisplayMode { lock, home, both };

inline constexpr double kDisplayModeLockLimit = 40.0;
inline constexpr double kDisplayModeHomeLimit = 80.0;

// 40 or less: lock; above 40 up to 80: home; above 80: both.
DisplayMode displayModeFromValue(double value);
// "Lock Screen", "Home Screen", "Both", translated.
QString localizedName(DisplayMode mode);
