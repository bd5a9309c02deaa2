/*
 * Holds one process-wide Device behind a mutex: current() returns a copy, setCurrent replaces it
 * and setBundleIdentifier changes only its bundle identifier, so a reader on another thread never
 * sees a half-written profile.
 */
#include "platform/Device.h"

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

struct Profile {
    std::mutex lock; // guards device
    Device device;
};

// Never destroyed: read by frame-clock workers that may outlive static destruction at exit.
Profile& profile()
{
    static Profile* const p = new Profile;
    return *p;
}

} // namespace

bool Device::isHomeScreenProcess(std::string_view bundleIdentifier)
{
    return bundleIdentifier == kHomeScreenBundleIdentifier;
}

bool Device::isCarPlayProcess(std::string_view bundleIdentifier)
{
    // Either of the two CarPlay identifiers counts as the CarPlay process.
    return bundleIdentifier == kCarPlayBundleIdentifier || bundleIdentifier == kCarPlayWallpaperBundleIdentifier;
}

int Device::majorSystemVersion() const
{
    // atoi reads only the leading digits: "17.2" gives 17, and text with no leading number gives
    // 0.
    return std::atoi(systemVersion.c_str());
}

Device Device::current()
{
    Profile& p = profile();
    std::lock_guard guard(p.lock);
    return p.device;
}

void Device::setCurrent(const Device& device)
{
    Profile& p = profile();
    std::lock_guard guard(p.lock);
    p.device = device;
}

void Device::setBundleIdentifier(const std::string& identifier)
{
    Profile& p = profile();
    std::lock_guard guard(p.lock);
    p.device.bundleIdentifier = identifier;
}

} // namespace platform
