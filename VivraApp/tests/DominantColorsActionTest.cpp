#include "VivraProcess.h"

#include "Hueprobe/DominantColors.h"
#include "Hueprobe/HexColor.h"

#include "platform/testing/HandWrittenPng.h"
#include "platform/testing/HostileFiles.h"
#include "platform/testing/PhotoLike.h"
#include "platform/testing/TestSupport.h"

#include <QFile>
#include <QImage>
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

TEST(DominantColorsAction, AnImageWithoutOpaquePixelsGivesAnEmptyLine)
{
    QImage clear(50, 50, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(imagePath("clear.png")));
    const VivraRun run = runVivra({"dominant-colors", imagePath("clear.png")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "\n");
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
        // The action's own text, then the reader's reason (the image reader may say more before).
        const QStringList lines = run.err.trimmed().split('\n');
        ASSERT_GE(lines.size(), 2) << run.err.toStdString();
        EXPECT_EQ(lines.at(lines.size() - 2), "The specified image is invalid.") << run.err.toStdString();
        EXPECT_TRUE(lines.last().startsWith(QString::fromUtf8(c.reason))) << run.err.toStdString();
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

    // A photo-like picture above the budget: the colours the library finds in the whole image,
    // which it reduces itself.
    const QImage photo = platform::testing::photoLike(1136, 640);
    ASSERT_TRUE(photo.save(imagePath("photo.png")));
    ASSERT_TRUE(photo.save(imagePath("photo.jpg"), "JPEG", 90));
    for (const char* file : {"photo.png", "photo.jpg"}) {
        SCOPED_TRACE(file);
        QStringList expected;
        for (const platform::PlatformColor& color : Hueprobe::dominantColors(
                 QImage(imagePath(file)), Hueprobe::DominantColorQuality::fair, Hueprobe::DominantColorAlgorithm::iterative))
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

    // 67,108,864 grey pixels in one column or one row, 130 KB of PNG each, read whole. A row that
    // long is past what a QImage can hold, and says so.
    const struct {
        const char* file;
        QSize size;
        const char* reason; // none where it is read
    } large[] = {
        {"tall.png", {1, 1 << 26}, nullptr},
        {"wide.png", {1 << 26, 1}, "The image “wide.png” (67108864 × 1 pixels) could not be held in memory whole."},
    };
    for (const auto& c : large) {
        SCOPED_TRACE(c.file);
        QFile file(imagePath(c.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::testing::handWrittenPng(c.size.width(), c.size.height(), qRgb(128, 128, 128), true));
        file.close();
        const VivraRun run = runVivra({"dominant-colors", imagePath(c.file)}, kTimeMs, kLimit);
        ASSERT_TRUE(endedOnItsOwn(run));
        if (c.reason) {
            EXPECT_EQ(run.err, "The specified image is invalid.\n" + QString::fromUtf8(c.reason) + "\n");
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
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
