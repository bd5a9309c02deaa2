#include "VivraProcess.h"

#include "Hueprobe/DominantColors.h"
#include "Hueprobe/HexColor.h"

#include "platform/testing/EdgeImages.h"
#include "platform/testing/HandWrittenPng.h"
#include "platform/testing/HostileFiles.h"
#include "platform/testing/PhotoLike.h"
#include "platform/testing/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString imagePath(const char* name)
{
    return platform::testing::sandboxPath() + "/" + name;
}

// Bands of distinct colours with distinct areas, most frequent first: dark blue, yellow, red,
// white, black.
QImage bands(int width = 100, int height = 100)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    const struct {
        QColor color;
        int share; // percent of the rows
    } parts[] = {{QColor(0x10, 0x20, 0x80), 35}, {QColor(0xff, 0xe0, 0x00), 25}, {QColor(0xff, 0x00, 0x00), 20},
                 {QColor(0xff, 0xff, 0xff), 12}, {QColor(0x00, 0x00, 0x00), 8}};
    int y = 0;
    for (const auto& part : parts) {
        const int rows = height * part.share / 100;
        painter.fillRect(0, y, width, rows, part.color);
        y += rows;
    }
    return image;
}

} // namespace

TEST(DominantColorsAction, ASolidImageGivesItsColour)
{
    QImage red(100, 100, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(imagePath("red.png")));
    const VivraRun run = runVivra({"dominant-colors", imagePath("red.png")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "#ff0000\n");
}

TEST(DominantColorsAction, MostFrequentFirstOrDarkestFirstOnPngAndJpeg)
{
    const QImage image = bands();
    ASSERT_TRUE(image.save(imagePath("bands.png")));
    ASSERT_TRUE(image.save(imagePath("bands.jpg"), "JPEG", 100));
    for (const char* file : {"bands.png", "bands.jpg"}) {
        const VivraRun frequent = runVivra({"dominant-colors", imagePath(file)});
        ASSERT_EQ(frequent.exitCode, 0) << file << frequent.err.toStdString();
        const QStringList colours = frequent.out.trimmed().split(',');
        ASSERT_EQ(colours.size(), 4) << file << frequent.out.toStdString(); // four by default
        for (const QString& colour : colours)
            EXPECT_TRUE(QRegularExpression("^#[0-9a-f]{6}$").match(colour).hasMatch()) << colour.toStdString();
        if (QByteArray(file).endsWith("png")) {
            EXPECT_EQ(frequent.out, "#102080,#ffe000,#ff0000,#ffffff\n");
        }

        const VivraRun two = runVivra({"dominant-colors", imagePath(file), "--number-of-colors", "2"});
        EXPECT_EQ(two.out.trimmed(), colours.mid(0, 2).join(',')) << file;
        // Blue, yellow, red by frequency; blue, red, yellow darkest first.
        const VivraRun sorted = runVivra({"dominant-colors", imagePath(file), "--number-of-colors", "3", "--sorted"});
        EXPECT_EQ(sorted.out.trimmed(), QStringList({colours.at(0), colours.at(2), colours.at(1)}).join(',')) << file;
        const VivraRun all = runVivra({"dominant-colors", imagePath(file), "--number-of-colors", "8", "--sorted"});
        // JPEG blurs the band edges into colours of their own.
        if (QByteArray(file).endsWith("png")) {
            EXPECT_EQ(all.out, "#000000,#102080,#ff0000,#ffe000,#ffffff\n");
        }
    }
}

TEST(DominantColorsAction, ThinTallWideNoisyAndTransparentImagesGiveTheirColours)
{
    for (const platform::testing::EdgeImage& image : platform::testing::edgeImages()) {
        SCOPED_TRACE(image.name);
        QFile file(imagePath(image.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image.bytes);
        file.close();
        const VivraRun run = runVivra({"dominant-colors", file.fileName()});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        if (!image.colors) {
            EXPECT_TRUE(QRegularExpression("^#[0-9a-f]{6}(,#[0-9a-f]{6}){0,3}\n$").match(run.out).hasMatch()) << run.out.toStdString();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        } else if (*image.colors) {
            EXPECT_EQ(run.out, QString::fromUtf8(image.colors) + "\n");
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        } else {
            // No colour is a result, not a failure; the terminal is told why it is empty.
            EXPECT_EQ(run.out, "\n");
            EXPECT_EQ(run.err, QString("The image “%1” has no pixel opaque enough to count: it has no colors.\n").arg(image.name));
        }
    }
}

TEST(DominantColorsAction, MissingOrBrokenFilesGiveTheActionsError)
{
    QImage image = bands();
    ASSERT_TRUE(image.save(imagePath("whole.png")));
    QFile whole(imagePath("whole.png"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile truncated(imagePath("truncated.png"));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write(bytes.left(bytes.size() / 3));
    truncated.close();
    QFile text(imagePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image at all\n");
    text.close();

    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"missing.png", "The file “missing.png” does not exist."},
        {"truncated.png", "The image “truncated.png” could not be decoded"},
        {"notes.png", "“notes.png” is not an image."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const VivraRun run = runVivra({"dominant-colors", imagePath(c.file)});
        ASSERT_TRUE(endedOnItsOwn(run));
        EXPECT_NE(run.exitCode, 0);
        // The action's own text, then the reader's reason on the second line (whatever the image
        // readers say comes after).
        const QStringList lines = run.err.trimmed().split('\n');
        ASSERT_GE(lines.size(), 2) << run.err.toStdString();
        EXPECT_EQ(lines.at(0), "The specified image is invalid.") << run.err.toStdString();
        EXPECT_TRUE(lines.at(1).startsWith(QString::fromUtf8(c.reason))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(DominantColorsAction, CountsTheWholeImageNotAThumbnail)
{
    // Alternating red and blue columns, 4,000 pixels: averaged first, they would be purple.
    QImage stripes(400, 10, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    }
    ASSERT_TRUE(stripes.save(imagePath("stripes.png")));
    const VivraRun striped = runVivra({"dominant-colors", imagePath("stripes.png")});
    EXPECT_EQ(striped.out, "#ff0000,#0000ff\n") << striped.err.toStdString();

    // A photo-like picture above the budget, reduced as it is decoded: the colours the library
    // finds in the whole decoded image, which it reduces itself. JPEG is first reduced by the
    // decoder's own scaling, to an eighth (142 x 80, still above the budget's 133 x 75).
    const QImage photo = platform::testing::photoLike(1136, 640);
    ASSERT_TRUE(photo.save(imagePath("photo.png")));
    ASSERT_TRUE(photo.save(imagePath("photo.jpg"), "JPEG", 90));
    for (const auto& [file, decoded] : {std::pair{"photo.png", QSize(1136, 640)}, std::pair{"photo.jpg", QSize(142, 80)}}) {
        SCOPED_TRACE(file);
        QImageReader reader(imagePath(file));
        reader.setScaledSize(decoded);
        const QImage whole = reader.read();
        ASSERT_EQ(whole.size(), decoded);
        QStringList expected;
        for (const platform::PlatformColor& color : Hueprobe::dominantColors(
                 whole, Hueprobe::DominantColorQuality::fair, Hueprobe::DominantColorAlgorithm::iterative))
            expected.append(Hueprobe::hex(color));
        ASSERT_GE(expected.size(), 4);
        const VivraRun run = runVivra({"dominant-colors", imagePath(file), "--number-of-colors", "8"});
        EXPECT_EQ(run.out, expected.join(',') + "\n") << run.err.toStdString();
    }
}

TEST(DominantColorsAction, HostileFilesAreRefusedWithinAMemoryLimit)
{
    if (platform::testing::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
    constexpr rlim_t kLimit = platform::testing::kHostileFileMemoryLimit;
    // The tall image takes a few seconds to read on an idle machine; a loaded two-core one needs
    // many times that.
    constexpr int kTimeMs = 120000;
    ASSERT_TRUE(platform::testing::makeHostileImageFiles());
    const struct {
        QString argument;
        const char* reason;
    } refused[] = {
        {imagePath("pipe.png"), "“pipe.png” is a named pipe, not an image file."},
        {"/dev/zero", "“zero” is a device, not an image file."},
        {imagePath("zero.png"), "The link “zero.png” leads to a device, not to an image file."},
        {"file:///dev/zero", "“zero” is a device, not an image file."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.argument.toStdString());
        const VivraRun run = runVivra({"dominant-colors", c.argument}, kTimeMs, kLimit);
        ASSERT_TRUE(endedOnItsOwn(run));
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.err, "The specified image is invalid.\n" + QString::fromUtf8(c.reason) + "\n");
    }

    // 67,108,864 grey pixels in one column or one row, 130 KB of PNG each, read a row at a time
    // into the budget's size: the colour of every pixel.
    for (const auto& [name, size] : {std::pair{"tall.png", QSize(1, 1 << 26)}, std::pair{"wide.png", QSize(1 << 26, 1)}}) {
        SCOPED_TRACE(name);
        QFile file(imagePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::testing::handWrittenPng(size.width(), size.height(), qRgb(128, 128, 128), true));
        file.close();
        const VivraRun run = runVivra({"dominant-colors", imagePath(name)}, kTimeMs, kLimit);
        ASSERT_TRUE(endedOnItsOwn(run));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "#808080\n") << run.err.toStdString();
    }
}

// The largest images within the budget are read in far less memory than they take decoded
// (256 MB at 8 bits per channel, 512 MB at 16): a few rows at a time, into the budget's size; an
// interlaced PNG too, a row put together from its passes at a time, with the colours of the same
// image without interlacing.
TEST(DominantColorsAction, LargestImagesAreReadWithinHalfAGigabyte)
{
    if (platform::testing::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
    constexpr rlim_t kLimit = rlim_t(512) << 20;
    constexpr int kSide = 8192;
    const QRgb teal = qRgb(0x20, 0x90, 0x88);
    {
        QImage full(kSide, kSide, QImage::Format_RGB32);
        full.fill(teal);
        QFile jpeg(imagePath("large.jpg"));
        ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
        jpeg.write(platform::testing::encoded(full, "jpeg"));
    }
    const QByteArray pixel8("\x20\x90\x88\xdc", 4);
    const QByteArray pixel16("\x20\x20\x90\x90\x88\x88\xdc\xdc", 8);
    const struct {
        const char* name;
        QByteArray bytes;
    } pngs[] = {
        {"large.png", platform::testing::handWrittenPngOfPixel(kSide, kSide, pixel8, 6)},
        {"large-adam7.png", platform::testing::handWrittenPngOfPixel(kSide, kSide, pixel8, 6, 8, true)},
        {"large-adam7-16.png", platform::testing::handWrittenPngOfPixel(kSide, kSide, pixel16, 6, 16, true)},
    };
    for (const auto& png : pngs) {
        QFile file(imagePath(png.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png.bytes);
    }
    QString pngColours;
    for (const char* name : {"large.jpg", "large.png", "large-adam7.png", "large-adam7-16.png"}) {
        SCOPED_TRACE(name);
        const VivraRun run = runVivra({"dominant-colors", imagePath(name), "--number-of-colors", "8"}, 60000, kLimit);
        ASSERT_TRUE(endedOnItsOwn(run));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // JPEG keeps the colour within a step of its rounding.
        const QStringList colours = run.out.trimmed().split(',');
        ASSERT_EQ(colours.size(), 1) << run.out.toStdString();
        const QColor found(colours.first());
        EXPECT_NEAR(found.red(), qRed(teal), 2);
        EXPECT_NEAR(found.green(), qGreen(teal), 2);
        EXPECT_NEAR(found.blue(), qBlue(teal), 2);
        if (QByteArray(name).endsWith(".png")) {
            if (pngColours.isEmpty())
                pngColours = run.out;
            EXPECT_EQ(run.out, pngColours);
        }
    }
}

// Valid images that need more memory than is left are refused as such, not as damaged or empty:
// a progressive JPEG keeps its coefficients (192 MB here) until its last scan.
TEST(DominantColorsAction, ImagesBeyondTheMemoryLeftSaySo)
{
    if (platform::testing::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
    constexpr rlim_t kLimit = rlim_t(250) << 20;
    {
        QImage full(8192, 8192, QImage::Format_RGB32);
        full.fill(qRgb(0x20, 0x90, 0x88));
        QFile jpeg(imagePath("progressive.jpg"));
        ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
        jpeg.write(platform::testing::encoded(full, "jpeg", true));
    }
    const VivraRun run = runVivra({"dominant-colors", imagePath("progressive.jpg")}, 60000, kLimit);
    ASSERT_TRUE(endedOnItsOwn(run));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "The specified image is invalid.\nThere was not enough memory to read the image “progressive.jpg” (8192 × 8192 pixels).\n");
    // With memory enough, the same file is read.
    const VivraRun enough = runVivra({"dominant-colors", imagePath("progressive.jpg")}, 60000);
    EXPECT_EQ(enough.exitCode, 0) << enough.err.toStdString();
    EXPECT_EQ(enough.out.size(), 8) << enough.out.toStdString();
}

// However little memory is left, the action ends with its colours or with the words that say
// memory was short: never an abort, a crash or a wait for a thread that cannot start.
TEST(DominantColorsAction, ShortOfMemoryEndsWithColoursOrSaysSo)
{
    if (platform::testing::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
    constexpr int kSide = 8192;
    {
        QImage full(kSide, kSide, QImage::Format_RGB32);
        full.fill(qRgb(0x20, 0x90, 0x88));
        QFile jpeg(imagePath("short-progressive.jpg"));
        ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
        jpeg.write(platform::testing::encoded(full, "jpeg", true));
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } pngs[] = {
        {"short-rgb.png", platform::testing::handWrittenPng(kSide, kSide, qRgb(0x20, 0x90, 0x88))},
        {"short-adam7-16.png",
         platform::testing::handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x20\x90\x90\x88\x88\xdc\xdc", 8), 6, 16, true)},
    };
    for (const auto& png : pngs) {
        QFile file(imagePath(png.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png.bytes);
    }
    for (const char* name : {"short-rgb.png", "short-adam7-16.png", "short-progressive.jpg"}) {
        for (const rlim_t megabytes : {96, 120, 130, 192}) {
            SCOPED_TRACE(std::string(name) + " within " + std::to_string(megabytes) + " MB");
            const VivraRun run = runVivra({"dominant-colors", imagePath(name)}, 60000, megabytes << 20);
            ASSERT_TRUE(endedOnItsOwn(run));
            // JPEG keeps the colour within its rounding.
            if (run.exitCode == 0 && QByteArray(name).endsWith(".png"))
                EXPECT_EQ(run.out, "#209088\n") << run.err.toStdString();
            else if (run.exitCode == 0)
                EXPECT_TRUE(QRegularExpression("^#[0-9a-f]{6}\n$").match(run.out).hasMatch()) << run.out.toStdString();
            else
                EXPECT_TRUE(run.exitCode == 1 && run.out.isEmpty() && run.err.contains("not enough memory"))
                    << run.exitCode << ": " << run.out.toStdString() << run.err.toStdString();
        }
    }
}

TEST(DominantColorsAction, ArgumentsOutsideTheDeclaredRangeAreRefused)
{
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(imagePath("red.png")));
    for (const QStringList& arguments : {QStringList{"dominant-colors"}, QStringList{"dominant-colors", imagePath("red.png"), "--number-of-colors", "0"},
                                         QStringList{"dominant-colors", imagePath("red.png"), "--number-of-colors", "9"},
                                         QStringList{"dominant-colors", imagePath("red.png"), "--number-of-colors", "x"}}) {
        const VivraRun run = runVivra(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    const VivraRun help = runVivra({"dominant-colors", "--help"});
    for (const char* title : {"Image", "Luminance Ordered", "Number of Colors"})
        EXPECT_TRUE(help.out.contains(title)) << title;
}
