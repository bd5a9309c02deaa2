/*
 * Holds an exclusive flock on the presets folder while the object lives, waiting up to the given
 * patience to get it. The wait polls a non-blocking flock with sleeps that double up to
 * kLongestPoll. The optional waiting callback is called once, after kWaitNoticeAfter. Running out
 * of patience throws PresetFileError carrying busyText; failing to open the folder or to lock it
 * for another reason only logs a warning and leaves the object without a lock.
 */
#include "shared/PresetFolderLock.h"

#include "shared/VivraPresetUserDefined.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int tryFlock(int fd)
{
    // Retries when a signal interrupts the call and returns 0 on success, otherwise errno.
    int locked = -1;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    return locked == 0 ? 0 : errno;
}

} // namespace

PresetFolderLock::PresetFolderLock(std::chrono::milliseconds patience, const std::function<void()>& waiting)
{
    const QString folder = presetsDirectoryURL().toLocalFile();
    platform::FileDescriptor fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        qWarning("Could not lock the presets folder %s: %s", qUtf8Printable(folder), std::strerror(errno));
        return;
    }
    // flock has no timed form: tried without blocking until the patience is spent.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + patience;
    std::chrono::milliseconds poll = kFirstPoll;
    bool told = false;
    int error = tryFlock(fd.get());
    // With zero patience the single first try decides, and a busy folder throws at once.
    while (error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
        auto now = std::chrono::steady_clock::now();
        if (!told && waiting && now - start >= kWaitNoticeAfter) {
            told = true;
            waiting();
            now = std::chrono::steady_clock::now();
        }
        // Not past the deadline, nor past the notice that is due.
        auto wake = deadline;
        if (!told && waiting)
            wake = std::min(wake, start + kWaitNoticeAfter);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now);
        // Sleeps at least 1 ms and at most the current poll; with 3 ms left and a poll of 8 ms it
        // sleeps 3 ms.
        QThread::msleep(static_cast<unsigned long>(std::clamp(left, std::chrono::milliseconds(1), poll).count()));
        poll = std::min(poll * 2, kLongestPoll);
        error = tryFlock(fd.get());
    }
    if (error == EWOULDBLOCK)
        throw PresetFileError(busyText(patience).toStdString());
    if (error != 0) {
        qWarning("Could not lock the presets folder %s: %s", qUtf8Printable(folder), std::strerror(error));
        return;
    }
    // Closing the only descriptor releases the lock.
    m_fd.reset(fd.release());
}

QString PresetFolderLock::busyText(std::chrono::milliseconds waited)
{
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(presetsDirectoryURL().toLocalFile()));
    // Zero patience gets the text without a duration; 1500 ms reads "within 1.5 s".
    if (waited.count() == 0)
        return QStringLiteral("another program is saving presets in the folder %1").arg(where);
    return QStringLiteral("another program is saving presets in the folder %1 and has not finished within %2 s")
        .arg(where)
        .arg(std::chrono::duration<double>(waited).count());
}
