#pragma once

#include "platform/Device.h"

// What the interface needs to know about the device.
class ARVDeviceInfo {
public:
    // Fixed at creation from the device profile.
    explicit ARVDeviceInfo(const platform::Device& device);

    // Made on first use from the current device profile, then kept. Callable from any thread.
    static ARVDeviceInfo shared();

    // True only when the Touch ID answer is a number that reads as true; taken as the sign of a
    // Home button.
    bool hasTouchID() const { return m_hasTouchID; }

private:
    bool m_hasTouchID = false;
};
