#pragma once

#include "platform/testing/TestSupport.h"

#include <QFile>

#include <sys/resource.h>
#include <sys/stat.h>

namespace platform::testing {

// The address space a reader of hostile files runs in: ample for an image of the allowed size,
// far short of what reading a device or a huge image whole would take.
inline constexpr rlim_t kHostileFileMemoryLimit = rlim_t(1) << 30;

// Puts in the sandbox what may be handed to a reader in place of an image: "pipe.png", a named
// pipe nobody writes to, and "zero.png", a link to /dev/zero. False when either cannot be made.
inline bool makeHostileImageFiles()
{
    const QString folder = sandboxPath();
    return ::mkfifo(QFile::encodeName(folder + "/pipe.png").constData(), 0600) == 0
        && QFile::link("/dev/zero", folder + "/zero.png");
}

} // namespace platform::testing
