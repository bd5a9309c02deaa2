#include "Hueprobe/ImageInput.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Hueprobe {

QSize ImageInput::fittedSize(QSize size, QSize maxSize)
{
    if (size.isEmpty() || maxSize.isEmpty() || (size.width() <= maxSize.width() && size.height() <= maxSize.height()))
        return size;
    const double scale = std::min(double(maxSize.width()) / size.width(), double(maxSize.height()) / size.height());
    return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

ImageInput::Result ImageInput::read(const QString& path, QSize maxSize)
{
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path))
        return {{}, Error::missingFile, tr("The file “%1” does not exist.").arg(name)};
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return {{}, Error::unreadableFile, tr("The file “%1” could not be read.").arg(name)};
    if (file.size() > kMaxFileBytes)
        return {{}, Error::tooLarge, tr("The file “%1” is too large.").arg(name)};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, Error::unreadableFile, tr("The file “%1” could not be read.").arg(name)};
    return read(bytes, name, maxSize);
}

bool ImageInput::isCompleteJpeg(const QByteArray& bytes)
{
    const auto at = [&bytes](qsizetype i) { return std::uint8_t(bytes[i]); };
    if (bytes.size() < 4 || at(0) != 0xff || at(1) != 0xd8)
        return false;
    qsizetype pos = 2;
    while (pos + 4 <= bytes.size()) {
        if (at(pos) != 0xff)
            return false;
        const std::uint8_t marker = at(pos + 1);
        if (marker == 0xff) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xd9)
            return true;
        const qsizetype length = qsizetype(at(pos + 2)) << 8 | at(pos + 3);
        // Entropy-coded data stuffs every 0xff, so after the first scan only the end marker is
        // "ff d9" (tables between progressive scans never hold it in practice).
        if (marker == 0xda)
            return bytes.indexOf(QByteArrayView("\xff\xd9", 2), pos + 2 + length) >= 0;
        pos += 2 + length;
    }
    return false;
}

ImageInput::Result ImageInput::read(const QByteArray& bytes, const QString& displayName, QSize maxSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {{}, Error::notAnImage, tr("“%1” is not an image.").arg(displayName)};

    // The header's size decides before any pixel is decoded. Formats that decode reduced (JPEG,
    // by up to 1/8) allocate only the reduced image.
    const QSize stored = reader.size();
    const QSize target = fittedSize(stored, maxSize);
    if (stored.isValid()) {
        qint64 decoded = qint64(stored.width()) * stored.height();
        if (target != stored && reader.supportsOption(QImageIOHandler::ScaledSize))
            decoded /= 64;
        if (decoded > kMaxDecodedPixels) {
            return {{}, Error::tooLarge,
                    tr("The image “%1” is too large (%2 × %3 pixels).").arg(displayName).arg(stored.width()).arg(stored.height())};
        }
        if (target != stored)
            reader.setScaledSize(target);
    }

    if (reader.format() == "jpeg" && !isCompleteJpeg(bytes))
        return {{}, Error::decodingFailed, tr("The image “%1” is incomplete.").arg(displayName)};

    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return {{}, Error::decodingFailed,
                tr("The image “%1” could not be decoded: %2").arg(displayName, reader.errorString())};
    }
    // A format that cannot tell its size up front is reduced after decoding.
    if (!stored.isValid() && !maxSize.isEmpty()) {
        const QSize fitted = fittedSize(image.size(), maxSize);
        if (fitted != image.size())
            image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.format() != QImage::Format_RGBA8888)
        image = image.convertToFormat(QImage::Format_RGBA8888);
    return {image, Error::none, {}};
}

} // namespace Hueprobe
