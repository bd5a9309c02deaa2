#include "shared/PresetFolderLock.h"

#include "shared/VivraPresetUserDefined.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

PresetFolderLock::PresetFolderLock()
{
    const QString folder = presetsDirectoryURL().toLocalFile();
    platform::FileDescriptor fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        qWarning("Could not lock the presets folder %s: %s", qUtf8Printable(folder), std::strerror(errno));
        return;
    }
    int locked = -1;
    do
        locked = ::flock(fd.get(), LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        qWarning("Could not lock the presets folder %s: %s", qUtf8Printable(folder), std::strerror(errno));
        return;
    }
    // Closing the only descriptor releases the lock.
    m_fd.reset(fd.release());
}
