/*
 * Decodes a JPEG with libjpeg straight to the size a caller asks for, refusing it on any fatal
 * error or damage warning, and returns nothing for anything it leaves to the general reader. read
 * checks the stored size with frameSize before any decoder exists, then drives one Decoder through
 * header, output size, start, rows and finish, in that order. Each step's failure is read from the
 * shared JpegErrors. Rows go either straight into a full-size QImage or through a
 * ThumbnailAccumulator. The result is then turned by the orientation Qt's own reader finds in the
 * same bytes.
 */
#include "JpegReader_p.h"

#include "Hueprobe/DominantColors.h"

#include "JpegErrors_p.h"
#include "JpegScan_p.h"
#include "ThumbnailAccumulator_p.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace Hueprobe {
namespace {

// The decoder's calls, each behind its own setjmp: a fatal error returns false from the call
// that met it. Only libjpeg's own frames lie between setjmp and longjmp, and they hold nothing
// with a destructor.
class Decoder {
public:
    explicit Decoder(const QByteArray& bytes)
    {
        // The error manager must be in place before jpeg_create_decompress, which can already
        // fail.
        reportJpegErrorsTo(m_info, m_errors);
        jpeg_create_decompress(&m_info);
        // The memory source reads the caller's bytes in place, so they must outlive the Decoder.
        jpeg_mem_src(&m_info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    }
    ~Decoder() { jpeg_destroy_decompress(&m_info); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    jpeg_decompress_struct& info() { return m_info; }
    const JpegErrors& errors() const { return m_errors; }

    bool readHeader()
    {
        // A longjmp from the error manager lands here with a nonzero value, so this call returns
        // false.
        if (setjmp(m_errors.jump))
            return false;
        // Markers are only kept if asked for before the header is read; the ICC reader needs them
        // later.
        jpeg_save_markers(&m_info, JPEG_APP0 + 2, 0xffff); // ICC profile
        jpeg_read_header(&m_info, TRUE);
        return true;
    }
    // The ICC profile of the header's markers; only between the header and the end of decoding.
    QColorSpace colorSpace()
    {
        JOCTET* profile = nullptr;
        unsigned int length = 0;
        // A fatal error gives false; a file without a profile gives success with a null pointer,
        // and both yield a default colour space.
        if (!readProfile(&profile, &length) || !profile)
            return {};
        const QColorSpace space
            = QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length)));
        // The profile buffer comes from malloc in jpeg_read_icc_profile; the QByteArray has copied
        // it by now.
        std::free(profile);
        return space;
    }
    bool calculateOutputSize()
    {
        if (setjmp(m_errors.jump))
            return false;
        jpeg_calc_output_dimensions(&m_info);
        return true;
    }
    bool start()
    {
        if (setjmp(m_errors.jump))
            return false;
        jpeg_start_decompress(&m_info);
        return true;
    }
    bool readRow(JSAMPROW row)
    {
        if (setjmp(m_errors.jump))
            return false;
        JSAMPROW rows[1] = {row};
        while (jpeg_read_scanlines(&m_info, rows, 1) != 1) {
            // Only a suspending source gives no row; the memory source never suspends.
        }
        // Damage warnings do not stop libjpeg, so a warning met while reading this row ends
        // decoding here.
        return !m_errors.damaged;
    }
    bool finish()
    {
        if (setjmp(m_errors.jump))
            return false;
        jpeg_finish_decompress(&m_info);
        // The rest of the data is read here, and its warnings can still mark the image damaged.
        return !m_errors.damaged;
    }

private:
    bool readProfile(JOCTET** profile, unsigned int* length)
    {
        if (setjmp(m_errors.jump))
            return false;
        return jpeg_read_icc_profile(&m_info, profile, length);
    }

    jpeg_decompress_struct m_info;
    JpegErrors m_errors;
};

// As Qt's reader turns an image by the file's orientation.
QImage oriented(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    // Rotate270 is the combined flag value, so it is matched whole before its mirror and flip bits
    // would be taken apart.
    if (transformation == QImageIOHandler::TransformationRotate270) {
        image = image.transformed(QTransform().rotate(270));
    } else {
        // Mirroring before the 90° turn reproduces the combined transforms in the order Qt applies
        // them.
        image = image.mirrored(transformation & QImageIOHandler::TransformationMirror,
                               transformation & QImageIOHandler::TransformationFlip);
        if (transformation & QImageIOHandler::TransformationRotate90)
            image = image.transformed(QTransform().rotate(90));
    }
    // The transform's output is brought back to RGBA8888; a null image passes through for the
    // caller to report as out of memory.
    return image.format() == QImage::Format_RGBA8888 || image.isNull() ? image : image.convertToFormat(QImage::Format_RGBA8888);
}

QImageIOHandler::Transformations transformationOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Asking Qt's reader makes the rotation agree with the one its own decoding of these bytes
    // would apply.
    QImageReader reader(&buffer, "jpeg");
    return reader.transformation();
}

} // namespace

// Walks the marker segments from the start marker. For example, FF D8 FF C0 00 11 08 01 E0 02 80
// gives height 0x01E0 = 480 and width 0x0280 = 640.
std::optional<QSize> JpegReader::frameSize(const QByteArray& bytes)
{
    const auto at = [&bytes](qsizetype i) { return std::uint8_t(bytes[i]); };
    if (bytes.size() < 4 || at(0) != 0xff || at(1) != 0xd8)
        return std::nullopt;
    qsizetype pos = 2;
    while (pos + 4 <= bytes.size()) {
        // A byte that does not start a marker, or a repeated FF fill byte, is passed over one at a
        // time.
        if (at(pos) != 0xff || at(pos + 1) == 0xff) {
            ++pos;
            continue;
        }
        const std::uint8_t marker = at(pos + 1);
        // These markers carry no length field, so only their two bytes are stepped over.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            pos += 2;
            continue;
        }
        // End of image or start of scan before any frame header means there is none to find.
        if (marker == 0xd9 || marker == 0xda)
            return std::nullopt;
        const qsizetype length = qsizetype(at(pos + 2)) << 8 | at(pos + 3);
        // The start-of-frame markers of the standard; C4, C8 and CC lie in the same range but
        // begin other segments.
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (pos + 9 > bytes.size())
                return std::nullopt;
            // Marker (2), length (2), precision (1), height (2), width (2).
            return QSize(int(at(pos + 7)) << 8 | at(pos + 8), int(at(pos + 5)) << 8 | at(pos + 6));
        }
        // The length counts its own two bytes but not the marker's, hence the extra 2.
        pos += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageInput::Result> JpegReader::read(const QByteArray& bytes, const QString& displayName,
                                                   const ImageInput::TargetSize& targetSize)
{
    const std::optional<QSize> frame = frameSize(bytes);
    if (!frame)
        return std::nullopt;
    // The size decides before anything is allocated, as for every other format.
    if (qint64(frame->width()) * frame->height() > ImageInput::kMaxDecodedPixels)
        return ImageInput::tooLarge(displayName, *frame);
    if (!ImageInput::isCompleteJpeg(bytes))
        return ImageInput::Result{{}, ImageInput::Error::decodingFailed, ImageInput::tr("The image “%1” is incomplete.").arg(displayName)};

    const auto decoder = std::make_unique<Decoder>(bytes);
    jpeg_decompress_struct& info = decoder->info();
    // Only running out of memory is reported here; any other header failure goes back to the
    // general reader.
    if (!decoder->readHeader()) {
        if (decoder->errors().outOfMemory)
            return ImageInput::outOfMemory(displayName, *frame);
        return std::nullopt;
    }
    if (info.data_precision != 8
        || (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB))
        return std::nullopt;

    const QColorSpace colorSpace = decoder->colorSpace();
    const QSize stored(int(info.image_width), int(info.image_height));
    // The decoder's own dimensions are checked as well, since frameSize read the bytes without it.
    if (qint64(stored.width()) * stored.height() > ImageInput::kMaxDecodedPixels)
        return ImageInput::tooLarge(displayName, stored);
    const QImageIOHandler::Transformations transformation = transformationOf(bytes);
    const bool turned = transformation & QImageIOHandler::TransformationRotate90;
    // The target is asked for in the shown orientation, then turned back to the stored one. For
    // example, stored 4000×3000 turned 90° is shown 3000×4000; a target of 300×400 is decoded as
    // 400×300.
    const QSize shown = turned ? stored.transposed() : stored;
    QSize target = targetSize(shown).boundedTo(shown);
    if (target.isEmpty())
        target = shown;
    if (turned)
        target.transpose();

    // The decoder's own scaling first: the smallest of its 1/8, 1/4, 1/2 that is still at least
    // the target on both sides.
    info.out_color_space = JCS_EXT_RGBA;
    // If no smaller scale reaches the target, the loop ends at 8/8, full size, which bounding the
    // target to the image always covers. For example, 4000×3000 with target 600×450: 1/8 gives
    // 500×375, too small; 2/8 gives 1000×750 and stops.
    for (const unsigned int scale : {1u, 2u, 4u, 8u}) {
        info.scale_num = scale;
        info.scale_denom = 8;
        if (!decoder->calculateOutputSize())
            return std::nullopt;
        if (int(info.output_width) >= target.width() && int(info.output_height) >= target.height())
            break;
    }
    if (!decoder->start()) {
        if (decoder->errors().outOfMemory)
            return ImageInput::outOfMemory(displayName, shown);
        return ImageInput::Result{{}, ImageInput::Error::decodingFailed,
                                  ImageInput::tr("The image “%1” is damaged: %2").arg(displayName, QString::fromLocal8Bit(decoder->errors().message))};
    }

    const QSize decoded(int(info.output_width), int(info.output_height));
    QImage image;
    std::optional<ThumbnailAccumulator> accumulator;
    std::optional<ThumbnailAccumulator::Band> band;
    std::vector<std::uint8_t> row;
    // When the decoder's scaling hits the target exactly, rows go straight into the image;
    // otherwise one band covering every target row averages them.
    if (decoded == target) {
        image = QImage(decoded, QImage::Format_RGBA8888);
        if (image.isNull())
            return ImageInput::outOfMemory(displayName, shown);
    } else {
        accumulator.emplace(decoded, target, kCountedAlpha);
        band.emplace(accumulator->band(0, target.height()));
        row.resize(std::size_t(decoded.width()) * 4);
    }
    for (int y = 0; y < decoded.height(); ++y) {
        std::uint8_t* out = accumulator ? row.data() : image.scanLine(y);
        // A failed row leaves its cause in the errors, which are read below.
        if (!decoder->readRow(out))
            break;
        if (band)
            band->addRow(y, out);
    }
    // finish runs only when every row came through clean.
    const bool whole = !decoder->errors().failed && !decoder->errors().damaged && decoder->finish();
    if (!whole) {
        if (decoder->errors().outOfMemory)
            return ImageInput::outOfMemory(displayName, shown);
        return ImageInput::Result{{}, ImageInput::Error::decodingFailed,
                                  ImageInput::tr("The image “%1” is damaged: %2").arg(displayName, QString::fromLocal8Bit(decoder->errors().message))};
    }
    if (accumulator)
        image = accumulator->result(colorSpace);
    else
        image.setColorSpace(colorSpace);
    image = oriented(std::move(image), transformation);
    // A null image after orientation means the transform found no memory.
    if (image.isNull())
        return ImageInput::outOfMemory(displayName, shown);
    return ImageInput::Result{image, ImageInput::Error::none, {}};
}

} // namespace Hueprobe
