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
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        qWarning("Could not lock the presets folder %s: %s", qUtf8Printable(folder), std::strerror(errno));
        return;
    }
    int locked = -1;
    do
        locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        qWarning("Could not lock the presets folder %s: %s", qUtf8Printable(folder), std::strerror(errno));
        ::close(fd);
        return;
    }
    m_fd = fd;
}

PresetFolderLock::~PresetFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor releases the lock
}
