#pragma once

#include "Hueprobe/ImageInput.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace Hueprobe {

// JPEG decoded by libjpeg straight into its target size, a row at a time: reduced first by the
// decoder's own scaling (as far as it stays at or above the target), then averaged. One pass both
// decodes and hears the decoder's warnings about missing or corrupt data, which refuse the image.
// A progressive image holds its coefficients until the last scan, nothing more; a baseline one
// a few rows. It gives the pixels Qt's reader gives at the same decoded size, rotated as the
// file says, and leaves to the general reader what it does not take on: data that is not JPEG,
// colour models other than grey, YCbCr and RGB, more than 8 bits, a header the decoder refuses.
// Callable from any thread.
class JpegReader {
public:
    // Nothing where the general reader decides.
    static std::optional<ImageInput::Result> read(const QByteArray& bytes, const QString& displayName,
                                                  const ImageInput::TargetSize& targetSize);

    // The size in the first frame header, as stored (before any rotation), read without the
    // decoder; nothing where there is no frame header.
    static std::optional<QSize> frameSize(const QByteArray& bytes);
};

} // namespace Hueprobe
