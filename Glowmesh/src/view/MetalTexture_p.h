#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

// The pixels of one drawable: width × height RGBA8, rows packed (width × 4 bytes), bytes in the
// order red, green, blue, alpha. The frame's owner writes it while the drawable is leased to it and
// only reads it once presented.
class MetalTexture {
public:
    // Allocates the pixels; none when the memory cannot be had.
    static std::unique_ptr<MetalTexture> create(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::ptrdiff_t bytesPerRow() const { return std::ptrdiff_t(m_width) * 4; }
    std::size_t byteCount() const { return std::size_t(bytesPerRow()) * std::size_t(m_height); }

    const std::uint8_t* bytes() const { return m_bytes.get(); }
    // For the one who holds the drawable's lease while the frame is drawn.
    std::uint8_t* mutableBytes() { return m_bytes.get(); }
    // Copies the pixels, row by row, into destination rows of destinationBytesPerRow.
    void getBytes(std::uint8_t* destination, std::ptrdiff_t destinationBytesPerRow) const;
    // A view of the pixels without a copy, for painting; valid while this texture lives.
    QImage image() const;

private:
    MetalTexture(int width, int height, std::unique_ptr<std::uint8_t[]> bytes);

    int m_width;
    int m_height;
    std::unique_ptr<std::uint8_t[]> m_bytes;
};
