#pragma once

#include <QByteArray>
#include <QRgb>

#include <cstdint>

namespace platform::testing {

// A PNG of width x height pixels, 8 bits per sample, of the given colour type (0 grey, 2 RGB,
// 6 RGBA) whose every row is `row` (the row's pixel bytes, without the filter byte), written
// byte by byte. Header-only, so that benchmarks use it too.
inline QByteArray handWrittenPngOfRows(int width, int height, int colorType, const QByteArray& row)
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
    header[9] = char(colorType);
    // qCompress puts the length before the zlib stream.
    const QByteArray pixels = qCompress((QByteArray(1, '\0') + row).repeated(height), 9).mid(4); // filter: none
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
    const int colorType = kind == PngKind::grey ? 0 : kind == PngKind::rgb ? 2 : 6;
    return handWrittenPngOfRows(width, height, colorType, pixel.repeated(width));
}

inline QByteArray handWrittenPng(int width, int height, QRgb color, bool grey = false)
{
    return handWrittenPng(width, height, color, grey ? PngKind::grey : PngKind::rgb);
}

} // namespace platform::testing
