/*
 * Builds a device summary whose only field records whether Touch ID answered yes, and caches one
 * built from the current device for the whole process.
 */
#include "shared/ARVDeviceInfo.h"

#include "platform/ProcessCached.h"

ARVDeviceInfo::ARVDeviceInfo(const platform::Device& device)
    : m_hasTouchID(device.touchId == platform::Device::TouchIdAnswer::yes)
{
}

ARVDeviceInfo ARVDeviceInfo::shared()
{
    static auto* const info = new platform::ProcessCached<ARVDeviceInfo>([] { return ARVDeviceInfo(platform::Device::current()); });
    return info->value();
}
