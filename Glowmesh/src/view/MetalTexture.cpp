/*
 * Allocates and exposes the RGBA8 pixel buffer of one drawable. create rejects sides below 1 and
 * returns null instead of throwing when the memory cannot be had. getBytes copies row by row to
 * honour the destination stride, and image wraps the buffer in a QImage without copying.
 */
#include "MetalTexture_p.h"

#include <cstring>
#include <new>

std::unique_ptr<MetalTexture> MetalTexture::create(int width, int height)
{
    if (width < 1 || height < 1)
        return nullptr;
    // E.g. a 300 × 200 texture needs 240000 bytes.
    const std::size_t count = std::size_t(width) * std::size_t(height) * 4;
    // Not cleared: the kernel writes every pixel before a frame is shown.
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[count]);
    if (!bytes)
        return nullptr;
    return std::unique_ptr<MetalTexture>(new MetalTexture(width, height, std::move(bytes)));
}

MetalTexture::MetalTexture(int width, int height, std::unique_ptr<std::uint8_t[]> bytes)
    : m_width(width)
    , m_height(height)
    , m_bytes(std::move(bytes))
{
}

void MetalTexture::getBytes(std::uint8_t* destination, std::ptrdiff_t destinationBytesPerRow) const
{
    for (int y = 0; y < m_height; ++y)
        std::memcpy(destination + y * destinationBytesPerRow, m_bytes.get() + y * bytesPerRow(), std::size_t(bytesPerRow()));
}

QImage MetalTexture::image() const
{
    return QImage(m_bytes.get(), m_width, m_height, bytesPerRow(), QImage::Format_RGBA8888);
}
