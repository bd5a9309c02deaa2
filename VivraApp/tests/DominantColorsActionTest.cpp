#include "VivraProcess.h"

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

    for (const char* file : {"missing.png", "truncated.png", "notes.png"}) {
        const VivraRun run = runVivra({"dominant-colors", imagePath(file)});
        ASSERT_FALSE(run.crashed) << file;
        EXPECT_NE(run.exitCode, 0) << file;
        // The image reader may say more before it.
        EXPECT_TRUE(run.err.trimmed().endsWith("The specified image is invalid.")) << file << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << file;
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
