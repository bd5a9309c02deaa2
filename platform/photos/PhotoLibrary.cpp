#include "platform/PhotoLibrary.h"

#include "platform/GlobalQueue.h"
#include "platform/MainQueue.h"
#include "platform/WholeFileWriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr int kMaxNameAttempts = 1000;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A save's hidden first copy of its picture.
const QString kTemporaryPattern = QStringLiteral(".Vivra-XXXXXX.png");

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
    WholeFileWriter::removeStaleTemporaries(folder, kTemporaryPattern);
    WholeFileWriter file(folder, kTemporaryPattern);
    if (file.error() != 0)
        return fail(QStringLiteral("Cannot write in %1: %2").arg(folder, errnoText(file.error())));
    if (!file.write(png))
        return fail(QStringLiteral("Cannot write the picture in %1: %2").arg(folder, errnoText(file.error())));

    const QString stem = folder + QStringLiteral("/Vivra ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString path = attempt == 1 ? stem + QStringLiteral(".png")
                                          : stem + QStringLiteral(" (%1).png").arg(attempt);
        // Never over another file: two saves in the same second get different names.
        if (file.moveTo(path, WholeFileWriter::Existing::keep))
            return path;
        if (file.error() != EEXIST)
            return fail(QStringLiteral("Cannot write %1: %2").arg(path, errnoText(file.error())));
    }
    return fail(QStringLiteral("No free file name in %1.").arg(folder));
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
