/*
 * Tests reading image files into 8-bit RGBA within a size: formats, the pixel budget checked from
 * headers before decoding, JPEG orientation and reduction while decoding, area averaging of
 * formats that decode whole, and the error kinds and texts for bad files. Test files are written
 * into the sandbox, some by QImageWriter and some as raw bytes whose PNG or JPEG headers are
 * rewritten to claim sizes the data does not hold. Most reads use the default size, which the
 * expected results show to be 200 × 200; an empty size keeps the full size. A guard object sets
 * Qt's reader allocation limit and restores it afterwards.
 */
#include "PngCrc.h"

#include "Hueprobe/DominantColors.h"
#include "Hueprobe/ImageInput.h"

#include "platform/testing/HandWrittenPng.h"
#include "platform/testing/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>

using namespace Hueprobe;

namespace {

QString pathIn(const QString& name)
{
    return platform::testing::sandboxPath() + "/" + name;
}

QString saved(const QImage& image, const QString& name, const QByteArray& format = {}, bool progressive = false)
{
    const QString path = pathIn(name);
    // An empty format lets the writer choose by the file's suffix.
    QImageWriter writer(path, format);
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(95);
    // A failed write is reported but the path is still returned, so the read that follows fails
    // with its own message.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return path;
}

QString written(const QByteArray& bytes, const QString& name)
{
    const QString path = pathIn(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

void putBigEndian(QByteArray& bytes, int at, std::uint32_t value)
{
    // Most significant byte first, as PNG stores its numbers: 8192 = 0x2000 goes in as 00 00 20
    // 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

// A valid small PNG whose header then claims width x height.
QByteArray pngClaiming(int width, int height)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A real 4 × 4 PNG supplies valid chunks after the header, so only the claimed size is false.
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, ..., CRC over type and data.
    putBigEndian(png, 16, std::uint32_t(width));
    putBigEndian(png, 20, std::uint32_t(height));
    // The CRC covers the 4 type bytes and 13 data bytes starting at offset 12 and sits right after
    // them at 29; without recomputing it the changed header would no longer match its checksum.
    putBigEndian(png, 29, pngCrc32(png.mid(12, 17)));
    return png;
}

// A small JPEG whose frame header then claims width x height.
QByteArray jpegClaiming(int width, int height)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImage(16, 16, QImage::Format_RGB32).save(&buffer, "JPEG");
    // Position of the frame header; the size fields follow at fixed offsets from it.
    const qsizetype frame = jpeg.indexOf(QByteArrayView("\xff\xc0", 2));
    // Marker (2), length (2), precision (1), height (2), width (2).
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xff);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xff);
    return jpeg;
}

QColor pixelOf(const QImage& image, int x, int y)
{
    // Takes the bytes in R, G, B, A order, so it fits only 8-bit RGBA images such as the reader
    // returns.
    const uchar* p = image.constScanLine(y) + x * 4;
    return QColor(p[0], p[1], p[2], p[3]);
}

class AllocationLimit {
public:
    // Sets Qt's reader limit in megabytes for as long as the object lives and puts back the
    // previous value when it is destroyed, so a small limit cannot outlast its test.
    explicit AllocationLimit(int megabytes)
        : m_previous(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(m_previous); }

private:
    int m_previous;
};

} // namespace

TEST(ImageInput, FittedSizeKeepsTheAspectRatioAndNeverEnlarges)
{
    // 3840 × 2160 scales by 200/3840 to 200 × 112.5, expected as 113; a side of 1 stays 1, and
    // images already within 200 × 200 keep their size.
    const struct {
        QSize in;
        QSize out;
    } cases[] = {{{3840, 2160}, {200, 113}}, {{1080, 1920}, {113, 200}}, {{300, 300}, {200, 200}},
                 {{100, 50}, {100, 50}},     {{1, 1000}, {1, 200}},      {{1000, 1}, {200, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageInput::fittedSize(c.in, {200, 200}), c.out) << c.in.width() << "x" << c.in.height();
}

TEST(ImageInput, ReadsEveryKindAsEightBitRgba)
{
    QImage alpha(8, 8, QImage::Format_ARGB32);
    alpha.fill(QColor(255, 0, 0, 200));
    QImage opaque(8, 8, QImage::Format_RGB32);
    opaque.fill(QColor(0, 0, 255));
    // Pixel (0, 0) uses index 0, green, and every other pixel index 1, fully transparent, so the
    // last pixel checks that alpha 0 survives.
    QImage palette(8, 8, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(0, 255, 0, 255), qRgba(0, 0, 0, 0)});
    palette.fill(1);
    palette.setPixel(0, 0, 0);
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(QColor(128, 128, 128));
    QImage deep(8, 8, QImage::Format_RGBA64);
    // 0x8080 / 257 is exactly 128, so the 16-bit green must come out as 128 with no tolerance.
    deep.fill(QColor::fromRgba64(0xffff, 0x8080, 0, 0xffff));

    const struct {
        QString path;
        QColor first;
        QColor last;
        int tolerance;
    } cases[] = {
        {saved(alpha, "alpha.png"), QColor(255, 0, 0, 200), QColor(255, 0, 0, 200), 0},
        {saved(opaque, "opaque.png"), QColor(0, 0, 255), QColor(0, 0, 255), 0},
        {saved(palette, "palette.png"), QColor(0, 255, 0), QColor(0, 0, 0, 0), 0},
        {saved(grey, "grey.jpg", "jpeg"), QColor(128, 128, 128), QColor(128, 128, 128), 2},
        {saved(opaque, "progressive.jpg", "jpeg", true), QColor(0, 0, 255), QColor(0, 0, 255), 3},
        {saved(deep, "deep.png"), QColor(255, 128, 0), QColor(255, 128, 0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ImageInput::Result result = ImageInput::read(c.path);
        ASSERT_EQ(result.error, ImageInput::Error::none) << result.errorText.toStdString();
        // Whatever the source layout, the result is 8-bit RGBA at its full 8 × 8, which lies
        // within the default size.
        EXPECT_EQ(result.image.format(), QImage::Format_RGBA8888);
        EXPECT_EQ(result.image.size(), QSize(8, 8));
        for (const auto& [point, expected] : {std::pair{QPoint(0, 0), c.first}, std::pair{QPoint(7, 7), c.last}}) {
            const QColor got = pixelOf(result.image, point.x(), point.y());
            // The JPEG cases allow a few levels of loss; alpha must match exactly in every case.
            EXPECT_NEAR(got.red(), expected.red(), c.tolerance);
            EXPECT_NEAR(got.green(), expected.green(), c.tolerance);
            EXPECT_NEAR(got.blue(), expected.blue(), c.tolerance);
            EXPECT_EQ(got.alpha(), expected.alpha());
        }
    }
}

TEST(ImageInput, OneBudgetForEveryFormatCheckedBeforeDecoding)
{
    // Within the budget exactly, the header is let through: the reader asks for the size to read
    // the image at, which ends the read here (nothing need be decoded to show that). Past it, the
    // image is refused before that question.
    struct HeaderAccepted {
        QSize stored;
    };
    // The size callback throws the stored size, so a read that gets as far as asking for a size
    // stops there; a read that returns instead must have been refused as too large with the budget
    // in its text.
    const auto sizeAsked = [](const QString& path) -> std::optional<QSize> {
        try {
            const ImageInput::Result result = ImageInput::read(path, [](QSize stored) -> QSize { throw HeaderAccepted{stored}; });
            EXPECT_EQ(result.error, ImageInput::Error::tooLarge) << result.errorText.toStdString();
            EXPECT_TRUE(result.errorText.endsWith("at most 67108864 pixels (8192 × 8192) are read.")) << result.errorText.toStdString();
            return std::nullopt;
        } catch (const HeaderAccepted& accepted) {
            return accepted.stored;
        }
    };
    // The budget counts pixels, not sides: 16384 × 4096 has the same 67108864 pixels as 8192 ×
    // 8192 and passes, while 8192 × 8193 is over by 8192 pixels and is refused.
    const struct {
        QString path;
        std::optional<QSize> size; // none where it is refused as too large
    } cases[] = {
        {written(platform::testing::handWrittenPng(8192, 8192, qRgb(10, 20, 30)), "limit.png"), QSize(8192, 8192)},
        {written(jpegClaiming(8192, 8192), "limit.jpg"), QSize(8192, 8192)},
        {written(jpegClaiming(16384, 4096), "limit-wide.jpg"), QSize(16384, 4096)},
        {written(pngClaiming(8192, 8193), "over.png"), std::nullopt},
        {written(pngClaiming(8193, 8192), "over-wide.png"), std::nullopt},
        {written(jpegClaiming(8192, 8193), "over.jpg"), std::nullopt},
        // Past what Qt's reader gives a size for: the frame header's size decides all the same.
        {written(jpegClaiming(65535, 65535), "huge.jpg"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(sizeAsked(c.path), c.size);
    }

    // One real read at the budget: Qt's own allocation limit (an RGB image of 8192 x 8192 takes
    // 256 MB) refuses nothing first, and the decoder's own scaling does the most of it.
    QImage full(8192, 8192, QImage::Format_RGB32);
    full.fill(qRgb(200, 100, 50));
    const QString jpeg = saved(full, "limit-whole.jpg", "jpeg");
    // Releases the source image before the read so its memory is not held alongside the decode.
    full = QImage();
    const ImageInput::Result result = ImageInput::read(jpeg);
    ASSERT_EQ(result.error, ImageInput::Error::none) << result.errorText.toStdString();
    // The 8192 × 8192 square fits to 200 × 200, and its centre keeps the fill colour within JPEG
    // loss.
    EXPECT_EQ(result.image.size(), QSize(200, 200));
    const QColor middle = pixelOf(result.image, 100, 100);
    EXPECT_NEAR(middle.red(), 200, 2);
    EXPECT_NEAR(middle.green(), 100, 2);
    EXPECT_NEAR(middle.blue(), 50, 2);
}

TEST(ImageInput, BytesAstrayBetweenJpegSegmentsAreSkippedAsDecodersSkipThem)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(30, 140, 220));
    QFile whole(saved(image, "whole.jpg", "jpeg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray jpeg = whole.readAll();
    // After the first segment (APP0): start of image (2), marker (2), length.
    const int afterFirst = 4 + (std::uint8_t(jpeg[4]) << 8 | std::uint8_t(jpeg[5]));
    // Each kind of stray bytes must be skipped, so the file still counts as complete and decodes
    // to the same pixels.
    for (const QByteArray& astray : {QByteArray("\x12\x34", 2), QByteArray("\x00\xff", 2)}) {
        SCOPED_TRACE(astray.toHex().toStdString());
        const QByteArray bytes = jpeg.left(afterFirst) + astray + jpeg.mid(afterFirst);
        EXPECT_TRUE(ImageInput::isCompleteJpeg(bytes));
        const ImageInput::Result result = ImageInput::read(bytes, "astray.jpg", QSize());
        ASSERT_EQ(result.error, ImageInput::Error::none) << result.errorText.toStdString();
        ASSERT_EQ(result.image.size(), image.size());
        // Compares with a read of the untouched bytes rather than with the fill colour, so JPEG
        // loss cancels out.
        EXPECT_EQ(pixelOf(result.image, 10, 10), pixelOf(ImageInput::read(jpeg, "whole.jpg", QSize()).image, 10, 10));
    }
    // Only data that is really missing is called incomplete.
    const ImageInput::Result cut = ImageInput::read(jpeg.left(jpeg.size() - 40), "cut.jpg", QSize());
    EXPECT_EQ(cut.errorText, "The image “cut.jpg” is incomplete.");
}

TEST(ImageInput, JpegIsTurnedAsItsFileSaysLikeQtsReaderTurnsIt)
{
    // Four quadrants of their own colours, 64 x 32, in each of the eight orientations.
    QImage image(64, 32, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 16, QColor(220, 30, 30));
    painter.fillRect(32, 0, 32, 16, QColor(30, 220, 30));
    painter.fillRect(0, 16, 32, 16, QColor(30, 30, 220));
    painter.fillRect(32, 16, 32, 16, QColor(230, 230, 40));
    painter.end();
    // Transformations(t) for t from 0 to 7 covers every combination of mirror, flip and quarter
    // turn, so all eight orientations are written into the file.
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setTransformation(QImageIOHandler::Transformations(t));
        ASSERT_TRUE(writer.write(image));
        buffer.close();
        // The same bytes read back by Qt's reader with automatic transform give the reference each
        // read is compared with.
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(true);
        const QImage expected = reader.read().convertToFormat(QImage::Format_RGBA8888);
        // An empty size reads at full size; 16 × 16 also tests turning combined with reduction.
        for (const QSize maxSize : {QSize(), QSize(16, 16)}) {
            const ImageInput::Result result = ImageInput::read(jpeg, "turned.jpg", maxSize);
            ASSERT_EQ(result.error, ImageInput::Error::none) << result.errorText.toStdString();
            // A reduced result is compared with the reference scaled to the same size, so only its
            // size and coarse colours are checked.
            const QImage wanted = maxSize.isEmpty() ? expected : expected.scaled(result.image.size());
            ASSERT_EQ(result.image.size(), wanted.size());
            // At full size, the very pixels Qt's reader gives.
            if (maxSize.isEmpty()) {
                for (int y = 0; y < wanted.height(); ++y)
                    ASSERT_EQ(std::memcmp(result.image.constScanLine(y), wanted.constScanLine(y), std::size_t(wanted.width()) * 4), 0) << y;
            }
            // The three corners lie in three different quadrants, which pins down the orientation;
            // tolerance 40 allows for blending at the reduced size.
            for (const QPoint corner : {QPoint(0, 0), QPoint(wanted.width() - 1, 0), QPoint(0, wanted.height() - 1)}) {
                const QColor got = pixelOf(result.image, corner.x(), corner.y());
                const QColor want = pixelOf(wanted, corner.x(), corner.y());
                EXPECT_NEAR(got.red(), want.red(), 40) << corner.x() << "," << corner.y();
                EXPECT_NEAR(got.green(), want.green(), 40) << corner.x() << "," << corner.y();
                EXPECT_NEAR(got.blue(), want.blue(), 40) << corner.x() << "," << corner.y();
            }
        }
    }
}

TEST(ImageInput, LargeJpegIsReducedWhileDecoding)
{
    // Half yellow and half blue, so a correct reduction still shows at least two dominant colours.
    QImage photo(3840, 2160, QImage::Format_RGB32);
    photo.fill(QColor(40, 90, 200));
    QPainter(&photo).fillRect(0, 0, 1920, 2160, QColor(230, 180, 30));
    const QString path = saved(photo, "4k.jpg", "jpeg");

    // Decoding the full frame would need 32 MB; the reduced decode fits in 2.
    const AllocationLimit limit(2);
    const ImageInput::Result result = ImageInput::read(path);
    ASSERT_EQ(result.error, ImageInput::Error::none) << result.errorText.toStdString();
    // 3840 × 2160 fits into 200 × 200 as 200 × 113.
    EXPECT_EQ(result.image.size(), QSize(200, 113));
    const auto colors = dominantColors(result.image, DominantColorQuality::fair, DominantColorAlgorithm::iterative);
    ASSERT_GE(colors.size(), 2u);
}

TEST(ImageInput, BadFilesGiveClearErrors)
{
    // Enough detail that the pixel data, not the headers, is most of each file.
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    }
    QFile whole(saved(image, "whole.png"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray png = whole.readAll();
    // A folder with an image suffix, so that a folder is shown to get its own error rather than a
    // decoding one.
    QDir(platform::testing::sandboxPath()).mkdir("folder.png");
    QByteArray jpegs[2];
    // Baseline and progressive JPEGs of the same image, each checked whole before it is cut.
    for (int progressive = 0; progressive < 2; ++progressive) {
        QFile jpeg(saved(image, QString("whole-%1.jpg").arg(progressive), "jpeg", progressive));
        ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
        jpegs[progressive] = jpeg.readAll();
        ASSERT_TRUE(ImageInput::isCompleteJpeg(jpegs[progressive]));
    }

    // Texts are compared by prefix, so a message may carry more detail after it; a JPEG cut near
    // its end is called incomplete, while a third of one followed by two more bytes decodes with a
    // warning and is called damaged.
    const struct {
        QString path;
        ImageInput::Error error;
        const char* text;
    } cases[] = {
        {pathIn("missing.png"), ImageInput::Error::missingFile, "The file “missing.png” does not exist."},
        {pathIn("folder.png"), ImageInput::Error::notAFile, "“folder.png” is a folder, not an image file."},
        {written("just some words\n", "words.png"), ImageInput::Error::notAnImage, "“words.png” is not an image."},
        {written({}, "empty.png"), ImageInput::Error::notAnImage, "“empty.png” is not an image."},
        {written(png.left(png.size() / 2), "truncated.png"), ImageInput::Error::decodingFailed,
         "The image “truncated.png” could not be decoded"},
        {written(jpegs[0].left(jpegs[0].size() - 40), "truncated.jpg"), ImageInput::Error::decodingFailed,
         "The image “truncated.jpg” is incomplete."},
        {written(jpegs[1].left(jpegs[1].size() * 2 / 3), "truncated-progressive.jpg"), ImageInput::Error::decodingFailed,
         "The image “truncated-progressive.jpg” is incomplete."},
        // The decoder warns that the data ran out before the pixels did and fills the rest in grey.
        {written(jpegs[0].left(jpegs[0].size() / 3) + "\xff\xd9", "cut.jpg"), ImageInput::Error::decodingFailed,
         "The image “cut.jpg” is damaged: Corrupt JPEG data: premature end of data segment"},
        {written(jpegs[1].left(jpegs[1].size() / 3) + "\xff\xd9", "cut-progressive.jpg"), ImageInput::Error::decodingFailed,
         "The image “cut-progressive.jpg” is damaged"},
        {written(pngClaiming(100000, 100000), "huge.png"), ImageInput::Error::tooLarge,
         "The image “huge.png” is too large (100000 × 100000 pixels): at most 67108864 pixels (8192 × 8192) are read."},
        // PNG decodes whole whatever size is asked for.
        {written(pngClaiming(20000, 20000), "big.png"), ImageInput::Error::tooLarge,
         "The image “big.png” is too large (20000 × 20000 pixels): at most 67108864 pixels (8192 × 8192) are read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Each read uses the default size and must give a null image along with its error.
        const ImageInput::Result result = ImageInput::read(c.path);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.image.isNull());
        EXPECT_TRUE(result.errorText.startsWith(QString::fromUtf8(c.text))) << result.errorText.toStdString();
    }
}

TEST(ImageInput, FormatsThatDecodeWholeAreAveragedDown)
{
    // Left half opaque red, right half blue at alpha 128, in the formats PNG decodes to.
    QImage argb(400, 200, QImage::Format_ARGB32);
    argb.fill(QColor(255, 0, 0));
    QPainter painter(&argb);
    // Source mode writes the translucent blue as it is instead of blending it over the red.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(200, 0, 200, 200, QColor(0, 0, 255, 128));
    painter.end();
    QImage indexed(400, 200, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 128)});
    indexed.fill(0);
    for (int y = 0; y < 200; ++y) {
        for (int x = 200; x < 400; ++x)
            indexed.setPixel(x, y, 1);
    }
    // RGB32 drops alpha, so its blue half is opaque and is expected at alpha 255.
    QImage rgb = argb.convertToFormat(QImage::Format_RGB32);
    for (const auto& [image, name, blueAlpha] : {std::tuple{argb, "argb.png", 128}, std::tuple{indexed, "indexed.png", 128},
                                                 std::tuple{rgb, "rgb.png", 255}}) {
        SCOPED_TRACE(name);
        const ImageInput::Result result = ImageInput::read(saved(image, name));
        ASSERT_EQ(result.error, ImageInput::Error::none);
        // 400 × 200 fits into 200 × 200 as 200 × 100, and each destination pixel averages 2 × 2
        // source pixels of one colour, so the halves come out unmixed.
        ASSERT_EQ(result.image.size(), QSize(200, 100));
        EXPECT_EQ(pixelOf(result.image, 50, 50), QColor(255, 0, 0));
        EXPECT_EQ(pixelOf(result.image, 150, 50).blue(), 255);
        EXPECT_EQ(pixelOf(result.image, 150, 50).red(), 0);
        EXPECT_EQ(pixelOf(result.image, 150, 50).alpha(), blueAlpha);
        // The bottom right pixel also lies wholly in the blue half.
        EXPECT_EQ(pixelOf(result.image, 199, 99).alpha(), blueAlpha);
    }
    // Three source pixels into two: the middle one is shared half and half.
    QImage strip(3, 1, QImage::Format_RGBA8888);
    strip.setPixelColor(0, 0, QColor(0, 0, 0));
    strip.setPixelColor(1, 0, QColor(200, 200, 200));
    strip.setPixelColor(2, 0, QColor(255, 255, 255));
    // A 2 × 2 limit fits the 3 × 1 strip to 2 × 1, so each destination pixel covers 1.5 source
    // pixels.
    const ImageInput::Result small = ImageInput::read(saved(strip, "strip.png"), QSize(2, 2));
    ASSERT_EQ(small.image.size(), QSize(2, 1));
    // 66.67 rounds to 67, and 236.67 below rounds to 237.
    EXPECT_EQ(pixelOf(small.image, 0, 0), QColor(67, 67, 67));   // (2 x 0 + 200) / 3
    EXPECT_EQ(pixelOf(small.image, 1, 0), QColor(237, 237, 237)); // (200 + 2 x 255) / 3
}
