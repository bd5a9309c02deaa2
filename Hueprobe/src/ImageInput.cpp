#include "Hueprobe/ImageInput.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QColorSpace>
#include <QImageReader>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Hueprobe {
namespace {

struct Contribution {
    int source;
    float weight;
};

// For each destination index, the source indices it covers and how much of each, summing to 1.
std::vector<std::vector<Contribution>> coverage(int sourceLength, int targetLength)
{
    std::vector<std::vector<Contribution>> out(static_cast<std::size_t>(targetLength));
    const double step = double(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double from = i * step;
        const double to = std::min(double(sourceLength), (i + 1) * step);
        for (int s = int(from); s < sourceLength && s < to; ++s) {
            const double part = std::min(to, s + 1.0) - std::max(from, double(s));
            if (part > 0)
                out[std::size_t(i)].push_back({s, float(part / step)});
        }
    }
    return out;
}

// Area average of the source (each pixel weighted by its alpha) into size; single-threaded, so
// the same bytes come out on every run. The decoders' usual formats are read as they are; others
// are converted to 8-bit RGBA first.
QImage areaAveraged(const QImage& input, QSize size)
{
    QImage source = input;
    // RGB32 and ARGB32 are 0xAARRGGBB words: bytes B, G, R, A on a little-endian machine.
    const bool bgra = QSysInfo::ByteOrder == QSysInfo::LittleEndian
        && (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32);
    if (!bgra && source.format() != QImage::Format_RGBA8888 && source.format() != QImage::Format_Indexed8)
        source = source.convertToFormat(QImage::Format_RGBA8888);
    const int red = bgra ? 2 : 0;
    const int blue = bgra ? 0 : 2;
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
    const bool indexed = source.format() == QImage::Format_Indexed8;
    const auto columns = coverage(source.width(), size.width());
    const auto rows = coverage(source.height(), size.height());

    // Premultiplied sums: one source row reduced across, then added into its destination rows.
    std::vector<float> across(std::size_t(size.width()) * 4);
    std::vector<float> sums(std::size_t(size.width()) * size.height() * 4, 0.0f);
    std::vector<std::vector<Contribution>> rowsOfSource(std::size_t(source.height()));
    for (int y = 0; y < size.height(); ++y) {
        for (const Contribution& c : rows[std::size_t(y)])
            rowsOfSource[std::size_t(c.source)].push_back({y, c.weight});
    }
    for (int sy = 0; sy < source.height(); ++sy) {
        if (rowsOfSource[std::size_t(sy)].empty())
            continue;
        const uchar* line = source.constScanLine(sy);
        for (int x = 0; x < size.width(); ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (const Contribution& c : columns[std::size_t(x)]) {
                const std::uint8_t* p = indexed ? &palette[std::size_t(4 * line[c.source])] : line + 4 * c.source;
                const float w = c.weight * p[3];
                r += w * p[indexed ? 0 : red];
                g += w * p[1];
                b += w * p[indexed ? 2 : blue];
                a += w;
            }
            float* out = &across[std::size_t(4 * x)];
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
        }
        for (const Contribution& c : rowsOfSource[std::size_t(sy)]) {
            float* row = &sums[std::size_t(c.source) * size.width() * 4];
            for (std::size_t i = 0; i < across.size(); ++i)
                row[i] += c.weight * across[i];
        }
    }

    QImage out(size, QImage::Format_RGBA8888);
    out.setColorSpace(input.colorSpace());
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = out.scanLine(y);
        const float* row = &sums[std::size_t(y) * size.width() * 4];
        for (int x = 0; x < size.width(); ++x) {
            const float* p = row + 4 * x;
            const float alpha = p[3];
            const auto byte = [](float v) { return uchar(std::clamp(std::lround(v), 0L, 255L)); };
            line[4 * x] = alpha > 0 ? byte(p[0] / alpha) : 0;
            line[4 * x + 1] = alpha > 0 ? byte(p[1] / alpha) : 0;
            line[4 * x + 2] = alpha > 0 ? byte(p[2] / alpha) : 0;
            line[4 * x + 3] = byte(alpha);
        }
    }
    return out;
}

} // namespace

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

    // The header's size decides before any pixel is decoded. Only JPEG really decodes reduced (by
    // up to 1/8, then smoothed to the size); other handlers that take a scaled size decode the
    // whole image first, so they are reduced here instead.
    const bool reducedWhileDecoding = reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize);
    const QSize stored = reader.size();
    const QSize target = fittedSize(stored, maxSize);
    if (stored.isValid()) {
        qint64 decoded = qint64(stored.width()) * stored.height();
        if (target != stored && reducedWhileDecoding)
            decoded /= 64;
        if (decoded > kMaxDecodedPixels) {
            return {{}, Error::tooLarge,
                    tr("The image “%1” is too large (%2 × %3 pixels).").arg(displayName).arg(stored.width()).arg(stored.height())};
        }
        if (target != stored && reducedWhileDecoding)
            reader.setScaledSize(target);
    }

    if (reader.format() == "jpeg" && !isCompleteJpeg(bytes))
        return {{}, Error::decodingFailed, tr("The image “%1” is incomplete.").arg(displayName)};

    QImage image;
    if (!reader.read(&image) || image.isNull()) {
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
