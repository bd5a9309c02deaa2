#pragma once

#include "Hueprobe/ImageInput.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace Hueprobe {

// PNG decoded straight into its target size, a row at a time, without going through a full-size
// QImage; an image whose inflated rows would take more than a few tens of megabytes is inflated
// a row at a time too, and so is an interlaced image, whatever its size. It gives the same image as
// the general reader (ImageInput::readWithImageReader) and leaves to it everything it does not
// take on itself: data that is not PNG, chunks it does not know, anything out of the ordinary.
// Damage the general reader refuses too (a file cut short, a critical chunk's checksum wrong,
// pixel data that does not inflate to the rows) it refuses itself.
// Callable from any thread.
class PngReader {
public:
    // Inflated rows up to this size are inflated at once (libdeflate); larger images and
    // interlaced ones a batch of rows at a time (ISA-L, about as fast), so that memory stays
    // bounded.
    static constexpr std::uint64_t kMaxWholeInflate = std::uint64_t(32) << 20;

    // Nothing where the general reader decides. maxWholeInflate other than kMaxWholeInflate
    // only in tests, to take either way with small images.
    static std::optional<ImageInput::Result> read(const QByteArray& bytes, const QString& displayName,
                                                  const ImageInput::TargetSize& targetSize,
                                                  std::uint64_t maxWholeInflate = kMaxWholeInflate);
    static std::optional<ImageInput::Result> read(const QByteArray& bytes, const QString& displayName, QSize maxSize,
                                                  std::uint64_t maxWholeInflate = kMaxWholeInflate)
    {
        return read(bytes, displayName, ImageInput::fittedWithin(maxSize), maxWholeInflate);
    }
};

} // namespace Hueprobe
