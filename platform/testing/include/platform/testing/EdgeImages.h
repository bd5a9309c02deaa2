#pragma once

#include "platform/testing/HandWrittenPng.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cstdint>
#include <vector>

namespace platform::testing {

// Images at the edges of reading and reducing, as file bytes: the colour each must give (empty
// where it has no pixel opaque enough to count, where any colour will do: nullptr). Header-only,
// so that benchmarks use it too.
struct EdgeImage {
    const char* name;
    QByteArray bytes;
    const char* colors; // as `vivra dominant-colors` prints them
};

// Noise in every channel, alpha too: reduced, no two pixels alike and every alpha near the middle.
inline QImage rgbaNoise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    std::uint32_t seed = 2024;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < 4 * width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = uchar(seed >> 24);
        }
    }
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// Thin, tall, wide, noisy and transparent images, each within a few hundred kilobytes.
inline std::vector<EdgeImage> edgeImages()
{
    const QRgb navy = qRgb(0x10, 0x20, 0x80);
    QImage clear(50, 50, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    return {
        {"thin-1x100000.png", handWrittenPng(1, 100000, navy, PngKind::rgb), "#102080"},
        {"thin-2x100000.png", handWrittenPng(2, 100000, navy, PngKind::rgb), "#102080"},
        {"flat-100000x1.png", handWrittenPng(100000, 1, navy, PngKind::rgb), "#102080"},
        {"flat-100000x2.png", handWrittenPng(100000, 2, navy, PngKind::rgb), "#102080"},
        {"thin-translucent.png", handWrittenPng(1, 100000, qRgba(0x10, 0x20, 0x80, 200), PngKind::rgba), "#102080"},
        {"noise.png", encoded(rgbaNoise(300, 300), "png"), nullptr},
        {"clear.png", encoded(clear, "png"), ""},
    };
}

} // namespace platform::testing
