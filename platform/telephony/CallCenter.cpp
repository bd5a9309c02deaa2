/*
 * Keeps process-wide audio and video call counts in atomics that any thread may read or set; each
 * setter stores a count and then emits its own status signal.
 */
#include "platform/CallCenter.h"

#include <algorithm>

namespace platform {

CallCenter& CallCenter::sharedInstance()
{
    static CallCenter* center = new CallCenter; // lives for the process, like the platform's
    return *center;
}

int CallCenter::currentAudioAndVideoCallCount() const
{
    return m_audioCalls.load(std::memory_order_acquire) + m_videoCalls.load(std::memory_order_acquire);
}

void CallCenter::setAudioCallCount(int count)
{
    // A negative count is stored as zero, so -2 becomes 0 and the total never drops below zero.
    m_audioCalls.store(std::max(count, 0), std::memory_order_release);
    emit callStatusChanged();
}

void CallCenter::setVideoCallCount(int count)
{
    m_videoCalls.store(std::max(count, 0), std::memory_order_release);
    emit videoCallStatusChanged();
}

} // namespace platform
