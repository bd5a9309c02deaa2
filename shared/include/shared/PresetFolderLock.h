#pragma once

#include "platform/FileDescriptor.h"

// While held, no other process holding one changes the presets folder's files or the stored
// preset names: an advisory lock on the folder itself, so no lock file is ever left behind. The
// constructor waits until the lock is free. Where the folder cannot be locked (it cannot be
// opened, or its file system keeps no locks) the lock is not held, with a warning, and the work
// goes on unguarded. A lock ends with its process, however that ends. Main thread only.
class PresetFolderLock {
public:
    PresetFolderLock();

    PresetFolderLock(const PresetFolderLock&) = delete;
    PresetFolderLock& operator=(const PresetFolderLock&) = delete;

    bool isHeld() const { return m_fd.get() >= 0; }

private:
    platform::FileDescriptor m_fd{-1};
};
