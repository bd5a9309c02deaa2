#include "StaticWallpaperStore.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A wallpaper larger than any screen we play is a mistake or an attack on memory.
constexpr int kMaxSide = 8192;

} // namespace

StaticWallpaperStore::StaticWallpaperStore(QObject* parent)
    : QObject(parent)
{
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        QImage stored(pathOf(appearance), "PNG");
        if (stored.isNull())
            continue;
        (appearance == QLatin1String("light") ? m_light : m_dark) = stored;
    }
}

QString StaticWallpaperStore::pathOf(const QString& appearance)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/homescreen/static-wallpaper-") + appearance + QStringLiteral(".png");
}

QString StaticWallpaperStore::setImage(const QString& appearance, const QByteArray& png)
{
    if (appearance != QLatin1String("light") && appearance != QLatin1String("dark"))
        return QStringLiteral("Unknown appearance \"%1\"; expected \"light\" or \"dark\".").arg(appearance);
    // The size is checked from the header, before anything is decoded.
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return QStringLiteral("The wallpaper image is not a readable PNG.");
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        return QStringLiteral("The wallpaper image is larger than %1 pixels on a side.").arg(kMaxSide);
    const QImage image = reader.read();
    if (image.isNull())
        return QStringLiteral("The wallpaper image is not a readable PNG: %1").arg(reader.errorString());

    const QString path = pathOf(appearance);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return QStringLiteral("The wallpaper image could not be stored: %1").arg(file.errorString());

    (appearance == QLatin1String("light") ? m_light : m_dark) = image;
    emit changed();
    return {};
}

QImage StaticWallpaperStore::image(const QString& appearance) const
{
    return appearance == QLatin1String("dark") ? m_dark : m_light;
}
