/*
 * Maps a stored numeric display mode onto lock, home or both using thresholds, and gives each case
 * a translated name.
 */
#include "shared/DisplayMode.h"

#include <QCoreApplication>

DisplayMode DisplayMode::fromStoredValue(double displayMode)
{
    // Each range includes its upper bound; anything above kHomeScreenOnlyUpTo, and NaN, where both
    // comparisons are false, becomes both.
    if (displayMode <= kLockScreenOnlyUpTo)
        return lock;
    if (displayMode <= kHomeScreenOnlyUpTo)
        return home;
    return both;
}

QString DisplayMode::localizedName() const
{
    switch (m_case) {
    case lock: return QCoreApplication::translate("DisplayMode", "Lock Screen");
    case home: return QCoreApplication::translate("DisplayMode", "Home Screen");
    case both: break;
    }
    return QCoreApplication::translate("DisplayMode", "Both");
}
