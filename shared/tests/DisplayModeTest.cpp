/*
 * Tests DisplayMode. It checks which screens a stored number selects at and around each threshold,
 * the localized name of each case, and that equal modes hash and compare equal.
 */
#include "Printers.h"

#include "shared/DisplayMode.h"
#include "shared/PreferenceKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

TEST(DisplayMode, ThresholdsSelectTheScreens)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Row {
        double stored;
        DisplayMode::Case mode;
        bool lock;
        bool home;
    };
    // The bounds are inclusive below: up to and including 40 gives lock, above 40 up to 80 gives
    // home, and above 80 gives both. nextafter tests the smallest double past each bound, and -1
    // shows that values below zero still give lock.
    for (const Row& row : {Row{-1, DisplayMode::lock, true, false}, Row{0, DisplayMode::lock, true, false},
                           Row{40, DisplayMode::lock, true, false}, Row{std::nextafter(40.0, kInfinity), DisplayMode::home, false, true},
                           Row{40.01, DisplayMode::home, false, true}, Row{80, DisplayMode::home, false, true},
                           Row{std::nextafter(80.0, kInfinity), DisplayMode::both, true, true},
                           Row{80.01, DisplayMode::both, true, true},
                           Row{80.5, DisplayMode::both, true, true}, Row{120, DisplayMode::both, true, true}}) {
        const DisplayMode mode = DisplayMode::fromStoredValue(row.stored);
        EXPECT_EQ(mode, DisplayMode(row.mode)) << row.stored;
        EXPECT_EQ(mode.showsLockScreen(), row.lock) << row.stored;
        EXPECT_EQ(mode.showsHomeScreen(), row.home) << row.stored;
    }
    // The declared default preference value must select both screens.
    EXPECT_EQ(DisplayMode::fromStoredValue(PreferenceKeys::displayMode.defaultValue()), DisplayMode::both);
}

TEST(DisplayMode, NamesAndHashes)
{
    EXPECT_EQ(DisplayMode(DisplayMode::lock).localizedName(), "Lock Screen");
    EXPECT_EQ(DisplayMode(DisplayMode::home).localizedName(), "Home Screen");
    EXPECT_EQ(DisplayMode(DisplayMode::both).localizedName(), "Both");
    // lock appears twice and must collapse, leaving three distinct entries.
    const std::unordered_set<DisplayMode> modes{DisplayMode::lock, DisplayMode::home, DisplayMode::both, DisplayMode::lock};
    EXPECT_EQ(modes.size(), 3u);
}
