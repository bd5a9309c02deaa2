#include "Hueprobe/ImageInput.h"

#include "InBands_p.h"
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
#include <optional>
#include <utility>
#include <vector>

namespace Hueprobe {
namespace {

// Area average of a decoded image into size (see ThumbnailAccumulator). The decoders' usual
// formats are read as they are; others are converted to 8-bit RGBA first.
QImage areaAveraged(const QImage& input, QSize size)
{
    QImage source = input;
    // RGB32 and ARGB32 are 0xAARRGGBB words: bytes B, G, R, A on a little-endian machine.
    const bool bgra = QSysInfo::ByteOrder == QSysInfo::LittleEndian
        && (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32);
    if (!bgra && source.format() != QImage::Format_RGBA8888 && source.format() != QImage::Format_Indexed8)
        source = source.convertToFormat(QImage::Format_RGBA8888);
    std::array<std::uint8_t, 4 * 256> palette{};
    if (source.format() == QImage::Format_Indexed8) {
        const QList<QRgb> table = source.colorTable();
        for (int i = 0; i < table.size() && i < 256; ++i) {
            const QRgb c = table[i];
            palette[std::size_t(4 * i)] = std::uint8_t(qRed(c));
            palette[std::size_t(4 * i + 1)] = std::uint8_t(qGreen(c));
            palette[std::size_t(4 * i + 2)] = std::uint8_t(qBlue(c));
            palette[std::size_t(4 * i + 3)] = std::uint8_t(qAlpha(c));
        }
    }
    ThumbnailAccumulator accumulator(source.size(), size);
    ThumbnailAccumulator::Band whole = accumulator.band(0, size.height());
    for (int sy = 0; sy < source.height(); ++sy) {
        const uchar* line = source.constScanLine(sy);
        if (source.format() == QImage::Format_RGBA8888) {
            whole.addRow(sy, line);
            continue;
        }
        whole.addRow(sy, [&](int first, int count, std::uint8_t* out) {
            for (int x = first; x < first + count; ++x, out += 4) {
                if (bgra) {
                    out[0] = line[4 * x + 2];
                    out[1] = line[4 * x + 1];
                    out[2] = line[4 * x];
                    out[3] = line[4 * x + 3];
                } else {
                    std::copy_n(&palette[std::size_t(4 * line[x])], 4, out);
                }
            }
            return out - 4 * std::size_t(count);
        });
    }
    return accumulator.result(input.colorSpace());
}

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

} // namespace

Q_COREAPP_STARTUP_FUNCTION(allowImagesWithinTheBudget)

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
    const platform::RegularFile::Result file = platform::RegularFile::read(path, kMaxFileBytes);
    switch (file.status) {
    case platform::RegularFile::Status::read:
        return read(file.data, name, maxSize);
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
    if (std::optional<Result> png = PngReader::read(bytes, displayName, maxSize))
        return *std::move(png);
    return readWithImageReader(bytes, displayName, maxSize);
}

ImageInput::Result ImageInput::readWithImageReader(const QByteArray& bytes, const QString& displayName, QSize maxSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {{}, Error::notAnImage, tr("“%1” is not an image.").arg(displayName)};

    // The header's size decides before any pixel is decoded, against the same budget as every
    // other reader's. Only JPEG really decodes reduced (by up to 1/8, then smoothed to the size);
    // other handlers that take a scaled size decode the whole image first, so they are reduced
    // here instead.
    const bool reducedWhileDecoding = reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize);
    const QSize stored = reader.size();
    const QSize target = fittedSize(stored, maxSize);
    if (stored.isValid()) {
        if (qint64(stored.width()) * stored.height() > kMaxDecodedPixels)
            return tooLarge(displayName, stored);
        if (target != stored && reducedWhileDecoding)
            reader.setScaledSize(target);
    }

    if (reader.format() == "jpeg" && !isCompleteJpeg(bytes))
        return {{}, Error::decodingFailed, tr("The image “%1” is incomplete.").arg(displayName)};
    // The scan for damage runs beside the decoding, each a whole pass over the data.
    QImage image;
    bool decoded = false;
    std::optional<QString> damage;
    const bool jpeg = reader.format() == "jpeg";
    inBands(jpeg ? 2 : 1, [&](int band) {
        if (band == 0)
            decoded = reader.read(&image);
        else
            damage = JpegScan::damage(bytes);
    });
    if (damage)
        return {{}, Error::decodingFailed, tr("The image “%1” is damaged: %2").arg(displayName, *damage)};
    if (!decoded || image.isNull()) {
        return {{}, Error::decodingFailed,
                tr("The image “%1” could not be decoded: %2").arg(displayName, reader.errorString())};
    }
    // Formats that cannot decode reduced are reduced here, after any rotation of the image.
    const QSize fitted = fittedSize(image.size(), maxSize);
    if (fitted != image.size())
        return {areaAveraged(image, fitted), Error::none, {}};
    if (image.format() != QImage::Format_RGBA8888)
        image = image.convertToFormat(QImage::Format_RGBA8888);
    return {image, Error::none, {}};
}

} // namespace Hueprobe
