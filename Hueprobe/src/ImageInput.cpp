#include "Hueprobe/ImageInput.h"

#include "Hueprobe/DominantColors.h"

#include "InBands_p.h"
#include "JpegReader_p.h"
#include "JpegScan_p.h"
#include "PngReader_p.h"
#include "ThumbnailAccumulator_p.h"

#include <QBuffer>
#include <QFileInfo>
#include <QColorSpace>
#include <QImageReader>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace Hueprobe {
namespace {

// Qt refuses to allocate more than its own limit (128 MB by default), less than an image within
// the budget takes at 16 bits per channel. Raised once, as the application starts and before any
// other thread reads an image, since Qt keeps the limit in one unguarded variable.
void allowImagesWithinTheBudget()
{
    const int needed = int((ImageInput::kMaxDecodedPixels * 8) >> 20);
    const int current = QImageReader::allocationLimit();
    if (current > 0 && current < needed)
        QImageReader::setAllocationLimit(needed);
}

// Under a limit on the address space, glibc cannot reserve the 64 MB a thread's own heap takes,
// and every allocation of such a thread (the readers' helpers) becomes a mapping of its own, a
// system call each way: a large image then takes ten times as long to read. The threads share the
// main heap instead. Set as the application starts, before the readers' threads exist.
void shareOneHeapWithinAnAddressLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        ::mallopt(M_ARENA_MAX, 1);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(allowImagesWithinTheBudget)
Q_COREAPP_STARTUP_FUNCTION(shareOneHeapWithinAnAddressLimit)

ImageInput::Result ImageInput::tooLarge(const QString& displayName, QSize size)
{
    return {{},
            Error::tooLarge,
            tr("The image “%1” is too large (%2 × %3 pixels): at most %4 pixels (%5 × %5) are read.")
                .arg(displayName)
                .arg(size.width())
                .arg(size.height())
                .arg(kMaxDecodedPixels)
                .arg(kMaxDecodedSide)};
}

ImageInput::Result ImageInput::outOfMemory(const QString& displayName, QSize size)
{
    if (size.isEmpty())
        return {{}, Error::outOfMemory, tr("There was not enough memory to read the image “%1”.").arg(displayName)};
    return {{},
            Error::outOfMemory,
            tr("There was not enough memory to read the image “%1” (%2 × %3 pixels).")
                .arg(displayName)
                .arg(size.width())
                .arg(size.height())};
}

ImageInput::TargetSize ImageInput::fittedWithin(QSize maxSize)
{
    return [maxSize](QSize stored) { return fittedSize(stored, maxSize); };
}

QSize ImageInput::fittedSize(QSize size, QSize maxSize)
{
    if (size.isEmpty() || maxSize.isEmpty() || (size.width() <= maxSize.width() && size.height() <= maxSize.height()))
        return size;
    const double scale = std::min(double(maxSize.width()) / size.width(), double(maxSize.height()) / size.height());
    return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

ImageInput::Result ImageInput::read(const QString& path, QSize maxSize)
{
    return read(path, fittedWithin(maxSize));
}

ImageInput::Result ImageInput::read(const QString& path, const TargetSize& targetSize)
{
    const QString name = QFileInfo(path).fileName();
    platform::RegularFile::Result file;
    try {
        file = platform::RegularFile::read(path, kMaxFileBytes);
    } catch (const std::bad_alloc&) {
        return outOfMemory(name);
    }
    switch (file.status) {
    case platform::RegularFile::Status::read:
        return read(file.data, name, targetSize);
    case platform::RegularFile::Status::missing:
        if (file.throughLink)
            return {{}, Error::missingFile, tr("The link “%1” leads to a file that does not exist.").arg(name)};
        return {{}, Error::missingFile, tr("The file “%1” does not exist.").arg(name)};
    case platform::RegularFile::Status::tooLarge:
        return {{}, Error::tooLarge, tr("The file “%1” is too large: at most %2 MB are read.").arg(name).arg(kMaxFileBytes >> 20)};
    case platform::RegularFile::Status::notRegular:
        return {{}, Error::notAFile, notAFileText(name, file.kind, file.throughLink)};
    case platform::RegularFile::Status::unreadable:
        break;
    }
    return {{}, Error::unreadableFile,
            tr("The file “%1” could not be read: %2.").arg(name, QString::fromLocal8Bit(std::strerror(file.error)))};
}

QString ImageInput::notAFileText(const QString& name, platform::RegularFile::Kind kind, bool throughLink)
{
    QString what;
    switch (kind) {
    case platform::RegularFile::Kind::directory:
        what = throughLink ? tr("The link “%1” leads to a folder, not to an image file.") : tr("“%1” is a folder, not an image file.");
        break;
    case platform::RegularFile::Kind::namedPipe:
        what = throughLink ? tr("The link “%1” leads to a named pipe, not to an image file.") : tr("“%1” is a named pipe, not an image file.");
        break;
    case platform::RegularFile::Kind::socket:
        what = throughLink ? tr("The link “%1” leads to a socket, not to an image file.") : tr("“%1” is a socket, not an image file.");
        break;
    case platform::RegularFile::Kind::device:
        what = throughLink ? tr("The link “%1” leads to a device, not to an image file.") : tr("“%1” is a device, not an image file.");
        break;
    default:
        what = throughLink ? tr("The link “%1” does not lead to a regular file.") : tr("“%1” is not a regular file.");
        break;
    }
    return what.arg(name);
}

bool ImageInput::isCompleteJpeg(const QByteArray& bytes)
{
    const auto at = [&bytes](qsizetype i) { return std::uint8_t(bytes[i]); };
    if (bytes.size() < 4 || at(0) != 0xff || at(1) != 0xd8)
        return false;
    qsizetype pos = 2;
    while (pos + 4 <= bytes.size()) {
        if (at(pos) != 0xff) { // astray: the next marker is looked for, as decoders do
            ++pos;
            continue;
        }
        const std::uint8_t marker = at(pos + 1);
        if (marker == 0xff) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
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
    return read(bytes, displayName, fittedWithin(maxSize));
}

ImageInput::Result ImageInput::read(const QByteArray& bytes, const QString& displayName, const TargetSize& targetSize)
{
    try {
        if (std::optional<Result> png = PngReader::read(bytes, displayName, targetSize))
            return *std::move(png);
        if (std::optional<Result> jpeg = JpegReader::read(bytes, displayName, targetSize))
            return *std::move(jpeg);
        return readWithImageReader(bytes, displayName, targetSize);
    } catch (const std::bad_alloc&) {
        return outOfMemory(displayName);
    }
}

ImageInput::Result ImageInput::readWithImageReader(const QByteArray& bytes, const QString& displayName, QSize maxSize)
{
    return readWithImageReader(bytes, displayName, fittedWithin(maxSize));
}

ImageInput::Result ImageInput::readWithImageReader(const QByteArray& bytes, const QString& displayName, const TargetSize& targetSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {{}, Error::notAnImage, tr("“%1” is not an image.").arg(displayName)};

    const bool jpeg = reader.format() == "jpeg";
    // The header's size decides before any pixel is decoded, against the same budget as every
    // other reader's; Qt gives no size past its own limit, so JPEG's is read from its frame.
    QSize stored = reader.size();
    if (jpeg) {
        if (const std::optional<QSize> frame = JpegReader::frameSize(bytes))
            stored = *frame;
    }
    if (stored.isValid() && qint64(stored.width()) * stored.height() > kMaxDecodedPixels)
        return tooLarge(displayName, stored);
    // Only JPEG really decodes reduced (by up to 1/8, then smoothed to the size); other handlers
    // that take a scaled size decode the whole image first, so they are reduced here instead.
    const bool reducedWhileDecoding = jpeg && reader.supportsOption(QImageIOHandler::ScaledSize);
    if (stored.isValid() && reducedWhileDecoding) {
        const QSize target = targetSize(stored);
        if (target != stored)
            reader.setScaledSize(target);
    }

    if (jpeg && !isCompleteJpeg(bytes))
        return {{}, Error::decodingFailed, tr("The image “%1” is incomplete.").arg(displayName)};
    // The scan for damage runs beside the decoding, each a whole pass over the data.
    QImage image;
    bool decoded = false;
    std::optional<JpegScan::Finding> damage;
    inBands(jpeg ? 2 : 1, [&](int band) {
        if (band == 0)
            decoded = reader.read(&image);
        else
            damage = JpegScan::damage(bytes);
    });
    if (damage && damage->outOfMemory)
        return outOfMemory(displayName, stored);
    if (damage)
        return {{}, Error::decodingFailed, tr("The image “%1” is damaged: %2").arg(displayName, damage->text)};
    if (!decoded || image.isNull()) {
        // A decoder short of memory says only that it failed: an image of that size that cannot
        // even be allocated tells why.
        if (stored.isValid() && QImage(stored, reader.imageFormat() == QImage::Format_Invalid ? QImage::Format_RGBA64 : reader.imageFormat()).isNull())
            return outOfMemory(displayName, stored);
        return {{}, Error::decodingFailed,
                tr("The image “%1” could not be decoded: %2").arg(displayName, reader.errorString())};
    }
    // Formats that cannot decode reduced are reduced here, after any rotation of the image.
    const QSize target = targetSize(image.size());
    if (target != image.size()) {
        const QImage reduced = ThumbnailAccumulator::reduced(image, target, kCountedAlpha);
        if (reduced.isNull())
            return outOfMemory(displayName, image.size());
        return {reduced, Error::none, {}};
    }
    if (image.format() != QImage::Format_RGBA8888)
        image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
        return outOfMemory(displayName, target);
    return {image, Error::none, {}};
}

} // namespace Hueprobe
