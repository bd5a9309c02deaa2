#pragma once

#include "Hueprobe/ImageInput.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace Hueprobe {

// PNG decoded straight into its target size, a row at a time, without going through a full-size
// QImage; an image whose inflated rows would take more than a few tens of megabytes is inflated
// a row at a time too. It gives the same image as the general reader (ImageInput::readWithImageReader) and
// leaves to it everything it does not take on itself: data that is not PNG, interlaced images,
// chunks it does not know, anything damaged (the general reader then gives the error).
// Callable from any thread.
class PngReader {
public:
    // Nothing where the general reader decides.
    static std::optional<ImageInput::Result> read(const QByteArray& bytes, const QString& displayName,
                                                  const ImageInput::TargetSize& targetSize);
    static std::optional<ImageInput::Result> read(const QByteArray& bytes, const QString& displayName, QSize maxSize)
    {
        return read(bytes, displayName, ImageInput::fittedWithin(maxSize));
    }
};

} // namespace Hueprobe
