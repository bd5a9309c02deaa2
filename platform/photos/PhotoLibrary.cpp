#include "platform/PhotoLibrary.h"

#include "platform/GlobalQueue.h"
#include "platform/MainQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>

namespace platform {
namespace {

constexpr int kMaxNameAttempts = 1000;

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
    const QString folder = folderPath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Cannot create the folder %1.").arg(folder));

    const QString stem = folder + QStringLiteral("/Vivra ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString path = attempt == 1 ? stem + QStringLiteral(".png")
                                          : stem + QStringLiteral(" (%1).png").arg(attempt);
        QFile file(path);
        // NewOnly creates the file atomically, so two saves in the same second never share a name.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            return fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        }
        if (!image.save(&file, "PNG")) {
            file.remove();
            return fail(QStringLiteral("Cannot write %1.").arg(path));
        }
        return path;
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
