#include "platform/Device.h"

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

struct Profile {
    std::mutex lock; // guards device
    Device device;
};

Profile& profile()
{
    static Profile p;
    return p;
}

} // namespace

int Device::majorSystemVersion() const
{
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
