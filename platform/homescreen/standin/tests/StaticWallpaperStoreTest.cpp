/*
 * Checks that StaticWallpaperStore::setImage keeps only a well-formed PNG no larger than kMaxSide
 * on either side. When it does, it returns an empty error, emits changed once and writes the image
 * to disk, where a fresh store finds it. Any other input returns an error, emits nothing and
 * leaves no image in memory or on disk. The helpers build the inputs: solid PNGs, a one-pixel GIF
 * whose declared sizes can disagree, and PNGs whose header size is rewritten.
 */
#include "../StaticWallpaperStore.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 90); // the fastest compression: the largest image is a quarter GiB
    return png;
}

QByteArray solidPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return pngOf(image);
}

// A GIF of one pixel whose logical screen announces screenWidth × screenHeight while its one frame
// is frameHeight rows tall.
QByteArray gif(quint16 screenWidth, quint16 screenHeight, quint16 frameHeight)
{
    // Each 16-bit value is written low byte first.
    const auto le16 = [](quint16 v) { return QByteArray{char(v & 0xff), char(v >> 8)}; };
    QByteArray data = "GIF89a";
    data += le16(screenWidth) + le16(screenHeight) + QByteArray("\x80\x00\x00", 3);
    data += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    data += QByteArray("\x2c\x00\x00\x00\x00", 5) + le16(screenWidth) + le16(frameHeight) + QByteArray("\x00", 1);
    data += QByteArray("\x02\x02\x44\x01\x00\x3b", 6);
    return data;
}

// The PNG with its header's width and height replaced (the header's checksum no longer matches).
QByteArray withHeaderSize(QByteArray png, quint32 width, quint32 height)
{
    // Writes each 32-bit value most significant byte first, the width at offset 16 and the height
    // at 20; 8000 becomes 0, 0, 0x1f, 0x40.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    return png;
}

} // namespace

TEST(StaticWallpaperStore, OnlyAPngWithinTheSizeLimitIsTaken)
{
    const QByteArray small = solidPng(40, 80);
    struct Case { const char* what; QByteArray data; bool taken; };
    const Case cases[] = {
        {"a PNG", small, true},
        {"a GIF", gif(137, 44, 44), false},
        {"a GIF whose frame is taller than its screen", gif(137, 44, 11264), false},
        {"a PNG signature and nothing else", small.left(8), false},
        {"a PNG cut after its header", small.left(33), false},
        {"a PNG whose header lies about its size", withHeaderSize(small, 40, 8000), false},
        {"a PNG wider than the limit", solidPng(StaticWallpaperStore::kMaxSide + 1, 1), false},
        {"a PNG taller than the limit", withHeaderSize(small, 1, 0x7fffffff), false},
        {"nothing", QByteArray(), false},
        {"text", QByteArray("not a png"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store per case, and a second one below that can know the image only from disk.
        StaticWallpaperStore store;
        int changes = 0;
        QObject::connect(&store, &StaticWallpaperStore::changed, [&] { ++changes; });
        const QString error = store.setImage(QStringLiteral("dark"), c.data);
        EXPECT_EQ(error.isEmpty(), c.taken) << error.toStdString();
        EXPECT_EQ(changes, c.taken ? 1 : 0);
        EXPECT_EQ(!store.image(QStringLiteral("dark")).isNull(), c.taken);
        // Kept on disk for the next start, or not at all.
        EXPECT_EQ(!StaticWallpaperStore().image(QStringLiteral("dark")).isNull(), c.taken);
        if (c.taken)
            EXPECT_EQ(store.image(QStringLiteral("dark")).size(), QSize(40, 80));
        else
            EXPECT_FALSE(error.isEmpty());
        // Nothing is left behind for the next case.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                      + QStringLiteral("/homescreen/static-wallpaper-dark.png"));
    }
}

TEST(StaticWallpaperStore, TakesAnImageOfTheLargestSize)
{
    // kMaxSide itself is accepted, while kMaxSide + 1 is refused in the test above, so the limit
    // is inclusive.
    const int side = StaticWallpaperStore::kMaxSide;
    StaticWallpaperStore store;
    const QString error = store.setImage(QStringLiteral("light"), solidPng(side, side));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(store.image(QStringLiteral("light")).size(), QSize(side, side));
}
