#include "StaticWallpaperStore.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureSize = 8;
// Far above any real wallpaper of the largest size.
constexpr qint64 kMaxStoredFileSize = qint64(1) << 30;

// Qt refuses to decode an image whose pixels take more than its allocation limit; the largest we
// accept, 8192 × 8192 at 16 bits per channel with alpha, needs this many mebibytes.
constexpr int kAllocationLimitMiB = int((qint64(StaticWallpaperStore::kMaxSide) * StaticWallpaperStore::kMaxSide * 8) >> 20);

// Raises Qt's process-wide allocation limit while it lives, never lowers it.
class AllocationLimitRaise {
public:
    AllocationLimitRaise()
        : m_previous(QImageReader::allocationLimit())
    {
        if (m_previous != 0 && m_previous < kAllocationLimitMiB)
            QImageReader::setAllocationLimit(kAllocationLimitMiB);
    }
    ~AllocationLimitRaise() { QImageReader::setAllocationLimit(m_previous); }
    AllocationLimitRaise(const AllocationLimitRaise&) = delete;
    AllocationLimitRaise& operator=(const AllocationLimitRaise&) = delete;

private:
    int m_previous;
};

} // namespace

StaticWallpaperStore::StaticWallpaperStore(QObject* parent)
    : QObject(parent)
{
    // The stored files pass the same check as a new image: anything may have replaced them.
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        const QFileInfo info(pathOf(appearance));
        QFile file(info.filePath());
        if (!info.isFile() || info.size() > kMaxStoredFileSize || !file.open(QIODevice::ReadOnly))
            continue;
        QImage stored;
        if (!decodeWallpaper(file.readAll(), &stored).isEmpty())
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
    QImage image;
    if (const QString error = decodeWallpaper(png, &image); !error.isEmpty())
        return error;

    const QString path = pathOf(appearance);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return QStringLiteral("The wallpaper image could not be stored: %1").arg(file.errorString());

    (appearance == QLatin1String("light") ? m_light : m_dark) = image;
    emit changed();
    return {};
}

QString StaticWallpaperStore::decodeWallpaper(const QByteArray& png, QImage* image)
{
    // The size is taken from the PNG header itself, before anything is decoded, and only the PNG
    // reader ever sees the data: a reader chosen by content could decode something else, of
    // another size, whatever the header said.
    const auto notPng = [](const QString& why) { return QStringLiteral("The wallpaper image is not a readable PNG: %1.").arg(why); };
    if (png.size() < kPngSignatureSize || !png.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureSize)))
        return notPng(QStringLiteral("no PNG signature"));
    // The first chunk: length 13, type "IHDR", width and height.
    if (png.size() < kPngSignatureSize + 16 || qFromBigEndian<quint32>(png.constData() + 8) != 13
        || png.mid(12, 4) != QByteArrayLiteral("IHDR"))
        return notPng(QStringLiteral("no image header"));
    const quint32 width = qFromBigEndian<quint32>(png.constData() + 16);
    const quint32 height = qFromBigEndian<quint32>(png.constData() + 20);
    if (width == 0 || height == 0)
        return notPng(QStringLiteral("the image is empty"));
    if (width > quint32(kMaxSide) || height > quint32(kMaxSide))
        return QStringLiteral("The wallpaper image is larger than %1 pixels on a side.").arg(kMaxSide);

    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const AllocationLimitRaise raise;
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return notPng(reader.errorString());
    if (decoded.size() != QSize(int(width), int(height)))
        return notPng(QStringLiteral("it decodes to another size than its header gives"));
    *image = decoded;
    return {};
}

QImage StaticWallpaperStore::image(const QString& appearance) const
{
    return appearance == QLatin1String("dark") ? m_dark : m_light;
}
