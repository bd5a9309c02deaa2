#pragma once

#include <QByteArray>
#include <QRgb>

#include <cstdint>
#include <iterator>
#include <vector>

namespace platform::testing {

// A PNG of width x height pixels that are all `pixel` (its bytes as the file holds them), of the
// given colour type (0 grey, 2 RGB, 6 RGBA) and bits per sample, written byte by byte; interlaced
// (Adam7) where asked. Header-only, so that benchmarks use it too.
inline QByteArray handWrittenPngOfPixel(int width, int height, const QByteArray& pixel, int colorType, int depth = 8,
                                        bool interlaced = false)
{
    const auto bigEndian = [](std::uint32_t value) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char(value >> (24 - 8 * i));
        return out;
    };
    const auto chunk = [&bigEndian](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type, 4) + data;
        std::uint32_t crc = 0xffffffffu;
        for (char byte : typed) {
            crc ^= std::uint8_t(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return bigEndian(std::uint32_t(data.size())) + typed + bigEndian(~crc);
    };
    QByteArray header = bigEndian(std::uint32_t(width)) + bigEndian(std::uint32_t(height));
    header += QByteArray("\x08\x00\x00\x00\x00", 5);
    header[8] = char(depth);
    header[9] = char(colorType);
    header[12] = char(interlaced ? 1 : 0);
    // Each pass of Adam7 is an image of its own; without interlacing, one pass of the whole.
    struct Pass {
        int x, y, dx, dy;
    };
    const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const Pass whole[] = {{0, 0, 1, 1}};
    QByteArray raw;
    for (const Pass& pass : interlaced ? std::vector<Pass>(std::begin(adam7), std::end(adam7)) : std::vector<Pass>(std::begin(whole), std::end(whole))) {
        const int columns = width > pass.x ? (width - pass.x + pass.dx - 1) / pass.dx : 0;
        const int rows = height > pass.y ? (height - pass.y + pass.dy - 1) / pass.dy : 0;
        if (columns > 0 && rows > 0)
            raw += (QByteArray(1, '\0') + pixel.repeated(columns)).repeated(rows); // filter: none
    }
    // qCompress puts the length before the zlib stream.
    const QByteArray pixels = qCompress(raw, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", pixels) + chunk("IEND", {});
}

// A PNG of one colour, so that any size can be had cheaply: a row of millions of pixels or
// millions of rows compress to kilobytes. Grey (the colour's green), RGB, or RGBA with the
// colour's alpha.
enum class PngKind { grey, rgb, rgba };
inline QByteArray handWrittenPng(int width, int height, QRgb color, PngKind kind)
{
    QByteArray pixel(1, char(qGreen(color)));
    if (kind != PngKind::grey)
        pixel = QByteArray(1, char(qRed(color))) + pixel + QByteArray(1, char(qBlue(color)));
    if (kind == PngKind::rgba)
        pixel += char(qAlpha(color));
    return handWrittenPngOfPixel(width, height, pixel, kind == PngKind::grey ? 0 : kind == PngKind::rgb ? 2 : 6);
}

inline QByteArray handWrittenPng(int width, int height, QRgb color, bool grey = false)
{
    return handWrittenPng(width, height, color, grey ? PngKind::grey : PngKind::rgb);
}

} // namespace platform::testing
