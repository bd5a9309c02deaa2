/*
 * Reads a whole file safely whatever the path turns out to be. It first looks at the name with
 * lstat, and with stat as well when a link is followed. It refuses anything but a regular file
 * before opening it. It then opens without blocking and checks the opened descriptor again with
 * fstat before reading. Every failure goes through failed(), which returns a Result without data,
 * so only the final path hands back content.
 */
#include "platform/RegularFile.h"

#include "platform/FileDescriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Maps a stat mode to a Kind. A link can only show up here from lstat's answer, because stat and
// fstat look through links.
RegularFile::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return RegularFile::Kind::regular;
    if (S_ISDIR(mode))
        return RegularFile::Kind::directory;
    if (S_ISFIFO(mode))
        return RegularFile::Kind::namedPipe;
    if (S_ISSOCK(mode))
        return RegularFile::Kind::socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return RegularFile::Kind::device;
    if (S_ISLNK(mode))
        return RegularFile::Kind::link;
    return RegularFile::Kind::other;
}

// Callers pass error 0 where the status comes from a check on the file rather than from a failed
// system call.
RegularFile::Result failed(RegularFile::Status status, int error, RegularFile::Kind kind, bool throughLink)
{
    RegularFile::Result result;
    result.status = status;
    result.error = error;
    result.kind = kind;
    result.throughLink = throughLink;
    return result;
}

} // namespace

RegularFile::Result RegularFile::read(const QString& path, qint64 maxBytes, bool followLinks)
{
    const QByteArray localPath = QFile::encodeName(path);
    struct stat entry{};
    if (::lstat(localPath.constData(), &entry) != 0) {
        const int error = errno;
        // ENOTDIR counts as missing: some part of the path is not a folder, so nothing exists
        // under that name.
        return failed(error == ENOENT || error == ENOTDIR ? Status::missing : Status::unreadable, error, Kind::other, false);
    }
    const bool throughLink = followLinks && S_ISLNK(entry.st_mode);
    // Only a link that is followed is looked at a second time. A dangling link fails here with
    // ENOENT and is reported as missing, of kind link.
    if (throughLink && ::stat(localPath.constData(), &entry) != 0) {
        const int error = errno;
        return failed(error == ENOENT || error == ENOTDIR ? Status::missing : Status::unreadable, error, Kind::link, true);
    }
    // A device is not even opened: opening some of them has effects of its own.
    if (!S_ISREG(entry.st_mode))
        return failed(Status::notRegular, 0, kindOf(entry.st_mode), throughLink);

    // The checks below run on what was opened, not on the name, which may have changed since.
    const FileDescriptor fd(::open(localPath.constData(),
                                   O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW)));
    if (fd.get() < 0) {
        const int error = errno;
        // The name may have gone between stat and open. Any other failure, including a link met
        // under O_NOFOLLOW, counts as unreadable.
        return failed(error == ENOENT ? Status::missing : Status::unreadable, error, Kind::regular, throughLink);
    }
    struct stat opened{};
    if (::fstat(fd.get(), &opened) != 0)
        return failed(Status::unreadable, errno, Kind::regular, throughLink);
    if (!S_ISREG(opened.st_mode))
        return failed(Status::notRegular, 0, kindOf(opened.st_mode), throughLink);
    // A file of exactly maxBytes passes. One already past the cap is refused before any read.
    if (opened.st_size > maxBytes)
        return failed(Status::tooLarge, 0, Kind::regular, throughLink);

    // The file may grow while it is read: the buffer grows with it, up to one byte past the cap.
    QByteArray data(qsizetype(opened.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    // The loop ends at end of file, or once filled passes maxBytes. Example with st_size 10 and
    // maxBytes 1000: the buffer starts at 11, a read of 10 leaves room, and a zero read ends the
    // loop. Had the file grown, the full 11-byte buffer would double to 22, and later doublings
    // stop at 1001.
    while (filled <= maxBytes) {
        if (filled == data.size())
            data.resize(qsizetype(std::min<qint64>(qint64(data.size()) * 2, maxBytes + 1)));
        const ssize_t count = ::read(fd.get(), data.data() + filled, std::size_t(data.size() - filled));
        // A read cut short by a signal is simply tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failed(Status::unreadable, errno, Kind::regular, throughLink);
        if (count == 0)
            break;
        filled += count;
    }
    // Holding maxBytes + 1 bytes means the file grew past the cap while it was being read.
    if (filled > maxBytes)
        return failed(Status::tooLarge, 0, Kind::regular, throughLink);
    data.truncate(filled);
    Result result;
    result.status = Status::read;
    result.data = std::move(data);
    result.kind = Kind::regular;
    result.throughLink = throughLink;
    return result;
}

} // namespace platform
