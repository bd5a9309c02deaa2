#pragma once

#include <string>
#include <string_view>

namespace platform {

// The device profile that stands in for the interface idiom, the system version, MobileGestalt's
// Touch ID answer and the bundle identifier. Each executable sets its bundle identifier at start;
// tests set the whole profile to reach every branch.
struct Device {
    // Raw values follow the platform's idiom numbering; carPlay is 3.
    enum class Idiom { unspecified = -1, phone = 0, pad = 1, tv = 2, carPlay = 3 };
    enum class TouchIdAnswer { none, notANumber, no, yes };

    Idiom idiom = Idiom::phone;
    std::string systemVersion = "18.0";
    TouchIdAnswer touchId = TouchIdAnswer::none;
    std::string bundleIdentifier;

    // The processes the wallpaper runs in, by bundle identifier.
    static constexpr std::string_view kHomeScreenBundleIdentifier = "com.apple.springboard";
    static constexpr std::string_view kCarPlayBundleIdentifier = "com.apple.CarPlayApp";
    static constexpr std::string_view kCarPlayWallpaperBundleIdentifier = "com.apple.CarPlayWallpaper";

    // Exact, case-sensitive matches of the identifiers above.
    static bool isHomeScreenProcess(std::string_view bundleIdentifier);
    static bool isCarPlayProcess(std::string_view bundleIdentifier);
    bool isHomeScreenProcess() const { return isHomeScreenProcess(bundleIdentifier); }
    bool isCarPlayProcess() const { return isCarPlayProcess(bundleIdentifier); }

    // The leading number of systemVersion ("16.4" gives 16; unreadable gives 0).
    int majorSystemVersion() const;

    // Callable from any thread; returns a copy.
    static Device current();
    static void setCurrent(const Device& device);
    static void setBundleIdentifier(const std::string& identifier);
};

} // namespace platform
