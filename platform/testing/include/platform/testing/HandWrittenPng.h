#pragma once

#include <QByteArray>
#include <QRgb>

#include <cstdint>

namespace platform::testing {

// A PNG of one colour written byte by byte, so that any size can be had cheaply: a row of
// millions of pixels or millions of rows compress to kilobytes. 8 bits per sample, grey (the
// colour's green) or RGB. Header-only, so that benchmarks use it too.
inline QByteArray handWrittenPng(int width, int height, QRgb color, bool grey = false)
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
    header[9] = char(grey ? 0 : 2);
    QByteArray pixel(1, char(qGreen(color)));
    if (!grey)
        pixel = QByteArray(1, char(qRed(color))) + pixel + QByteArray(1, char(qBlue(color)));
    const QByteArray row = QByteArray(1, '\0') + pixel.repeated(width); // filter: none
    // qCompress puts the length before the zlib stream.
    const QByteArray pixels = qCompress(row.repeated(height), 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", pixels) + chunk("IEND", {});
}

} // namespace platform::testing
