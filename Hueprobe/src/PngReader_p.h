#pragma once

#include "Hueprobe/ImageInput.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace Hueprobe {

// PNG decoded straight into its thumbnail, a row at a time, without going through a full-size
// QImage. It gives the same image as the general reader (ImageInput::readWithImageReader) and
// leaves to it everything it does not take on itself: data that is not PNG, interlaced images,
// chunks it does not know, anything damaged (the general reader then gives the error).
// Callable from any thread.
class PngReader {
public:
    // Nothing where the general reader decides.
    static std::optional<ImageInput::Result> read(const QByteArray& bytes, const QString& displayName, QSize maxSize);
};

} // namespace Hueprobe
