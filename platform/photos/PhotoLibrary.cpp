#include "platform/PhotoLibrary.h"

#include "platform/GlobalQueue.h"
#include "platform/MainQueue.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kMaxNameAttempts = 1000;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of data, then makes it reach the disk; the reason it could not, or nothing.
QString writeAll(int fd, const QByteArray& data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t count = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errnoText(errno);
        done += count;
    }
    if (::fsync(fd) != 0)
        return errnoText(errno);
    return {};
}

// Gives from the name to, unless something holds that name already; 0 or the errno.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a second link fails on a taken name as well.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

QString PhotoLibrary::folderPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Pictures");
    return folder;
}

std::optional<QString> PhotoLibrary::writeImage(const QImage& image, QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<QString> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (image.isNull())
        return fail(QStringLiteral("The image is empty."));
    // Encoded before anything is written: a picture that cannot be encoded leaves no file.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return fail(QStringLiteral("The image could not be encoded as PNG."));
    }
    const QString folder = folderPath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Cannot create the folder %1.").arg(folder));

    // The picture is whole under a hidden name before it gets its own: a full disk, a failed write
    // or a kill on the way leaves no cut-short picture under a photo's name.
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.Vivra-XXXXXX.png"));
    const int fd = ::mkostemps(temporary.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("Cannot write in %1: %2").arg(folder, errnoText(errno)));
    const auto discard = [&](const QString& reason) {
        ::unlink(temporary.constData());
        return fail(reason);
    };
    const QString written = writeAll(fd, png);
    if (!written.isEmpty()) {
        ::close(fd);
        return discard(QStringLiteral("Cannot write the picture in %1: %2").arg(folder, written));
    }
    if (::close(fd) != 0)
        return discard(QStringLiteral("Cannot write the picture in %1: %2").arg(folder, errnoText(errno)));

    const QString stem = folder + QStringLiteral("/Vivra ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString path = attempt == 1 ? stem + QStringLiteral(".png")
                                          : stem + QStringLiteral(" (%1).png").arg(attempt);
        // Never over another file: two saves in the same second get different names.
        const int moved = renameNoReplace(temporary, QFile::encodeName(path));
        if (moved == 0)
            return path;
        if (moved != EEXIST)
            return discard(QStringLiteral("Cannot write %1: %2").arg(path, errnoText(moved)));
    }
    return discard(QStringLiteral("No free file name in %1.").arg(folder));
}

void PhotoLibrary::saveImage(const QImage& image, QObject* context,
                             std::function<void(const std::optional<QString>& error)> completion)
{
    QPointer<QObject> guard(context);
    globalAsync([image, guard, completion = std::move(completion)]() mutable {
        QString error;
        const bool saved = writeImage(image, &error).has_value();
        mainAsync([guard, completion = std::move(completion), saved, error] {
            if (!guard)
                return;
            completion(saved ? std::nullopt : std::optional<QString>(error));
        });
    });
}

} // namespace platform
