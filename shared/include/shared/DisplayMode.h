#pragma once

#include <QString>

#include <cstddef>
#include <functional>

// Which screens show the wallpaper, from the stored "displayMode" value (PreferenceKeys::displayMode).
// The settings application shows and writes it; the home-screen library places and pauses the
// wallpaper by it. A plain value; callable from any thread.
class DisplayMode final {
public:
    enum Case : int { lock, home, both };

    // A stored value up to kLockScreenOnlyUpTo is lock, above it up to kHomeScreenOnlyUpTo is
    // home, above that both.
    static constexpr double kLockScreenOnlyUpTo = 40.0;
    static constexpr double kHomeScreenOnlyUpTo = 80.0;

    constexpr DisplayMode(Case c)
        : m_case(c)
    {
    }

    static DisplayMode fromStoredValue(double displayMode);

    Case value() const { return m_case; }

    // lock or both; home or both.
    bool showsLockScreen() const { return m_case != home; }
    bool showsHomeScreen() const { return m_case != lock; }

    // "Lock Screen", "Home Screen" or "Both", translated.
    QString localizedName() const;

    friend bool operator==(const DisplayMode& a, const DisplayMode& b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

template <>
struct std::hash<DisplayMode> {
    std::size_t operator()(const DisplayMode& mode) const noexcept { return std::hash<int>()(mode.value()); }
};
