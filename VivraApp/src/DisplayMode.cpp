/*
 * Maps a number to a display mode by two inclusive thresholds and gives each mode a translated
 * name.
 */
#include "VivraApp/DisplayMode.h"

#include <QCoreApplication>

DisplayMode displayModeFromValue(double value)
{
    if (value <= kDisplayModeLockLimit)
        return DisplayMode::lock;
    if (value <= kDisplayModeHomeLimit)
        return DisplayMode::home;
    return DisplayMode::both;
}

QString localizedName(DisplayMode mode)
{
    switch (mode) {
    case DisplayMode::lock:
        return QCoreApplication::translate("DisplayMode", "Lock Screen");
    case DisplayMode::home:
        return QCoreApplication::translate("DisplayMode", "Home Screen");
    case DisplayMode::both:
        return QCoreApplication::translate("DisplayMode", "Both");
    }
    // Reached only for a value outside the three named cases, and yields an empty string.
    return {};
}
