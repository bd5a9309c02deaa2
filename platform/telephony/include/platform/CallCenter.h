#pragma once

#include <QObject>

#include <atomic>

namespace platform {

// The telephony call centre. The home-screen stand-in feeds it from its simulated calls; the
// wallpaper host only reads the number of current calls when a status signal arrives.
class CallCenter : public QObject {
    Q_OBJECT
public:
    // Created on first use; callable from any thread.
    static CallCenter& sharedInstance();

    // Audio and video calls that exist now. Callable from any thread.
    int currentAudioAndVideoCallCount() const;

    // Sets the simulated number of audio and of video calls and emits the matching status signal.
    // Callable from any thread; the signals are emitted on the caller's thread, as the platform
    // may post them on any thread.
    void setAudioCallCount(int count);
    void setVideoCallCount(int count);

signals:
    void callStatusChanged();
    void videoCallStatusChanged();

private:
    CallCenter() = default;

    std::atomic<int> m_audioCalls{0};
    std::atomic<int> m_videoCalls{0};
};

} // namespace platform
