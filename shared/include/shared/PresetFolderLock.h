#pragma once

#include "platform/FileDescriptor.h"

#include <QString>

#include <chrono>
#include <functional>

// While held, no other process holding one changes the presets folder's files or the stored
// preset names: an advisory lock on the folder itself, so no lock file is ever left behind. Any
// user who can read the folder can take it, and a holder may be stopped mid-save, so the wait is
// bounded: past its patience the constructor throws PresetFileError, naming the folder. Where the
// folder cannot be locked (it cannot be opened, or its file system keeps no locks) the lock is not
// held, with a warning, and the work goes on unguarded. A lock ends with its process, however that
// ends. Main thread only.
class PresetFolderLock {
public:
    // How long a save waits for another program's.
    static constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(10);
    // For the window: a try that never blocks the event loop.
    static constexpr std::chrono::milliseconds kNoWait = std::chrono::milliseconds(0);
    // A save holds the lock for milliseconds: a wait tries again after kFirstPoll, then after twice
    // as long each time, up to kLongestPoll.
    static constexpr std::chrono::milliseconds kFirstPoll = std::chrono::milliseconds(2);
    static constexpr std::chrono::milliseconds kLongestPoll = std::chrono::milliseconds(100);
    // Most waits last milliseconds: only a longer one is worth a word.
    static constexpr std::chrono::milliseconds kWaitNoticeAfter = std::chrono::seconds(1);

    // waiting runs once, when the lock has not been free for kWaitNoticeAfter.
    explicit PresetFolderLock(std::chrono::milliseconds patience = kPatience, const std::function<void()>& waiting = {});

    // Why a save gave up after waiting `waited` for another program's (kNoWait: did not wait).
    static QString busyText(std::chrono::milliseconds waited);

    PresetFolderLock(const PresetFolderLock&) = delete;
    PresetFolderLock& operator=(const PresetFolderLock&) = delete;

    bool isHeld() const { return m_fd.get() >= 0; }

private:
    platform::FileDescriptor m_fd{-1};
};
