#pragma once

#include <QByteArray>

#include <cstdint>

// The checksum of a PNG chunk (CRC-32 over its type and data), for the files the tests write by hand.
inline std::uint32_t pngCrc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (char byte : bytes) {
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
