#include "shared/ARVDeviceInfo.h"

ARVDeviceInfo::ARVDeviceInfo(const platform::Device& device)
    : m_hasTouchID(device.touchId == platform::Device::TouchIdAnswer::yes)
{
}

const ARVDeviceInfo& ARVDeviceInfo::shared()
{
    static const ARVDeviceInfo info(platform::Device::current());
    return info;
}
