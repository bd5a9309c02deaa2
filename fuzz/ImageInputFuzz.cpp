// An image file read for colour extraction (Hueprobe), PNG by its own reader and anything else by
// Qt's: any bytes are refused with a reason or give an 8-bit RGBA image within the thumbnail size.
#include "Hueprobe/ImageInput.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Hueprobe::ImageInput;
    const ImageInput::Result result =
        ImageInput::read(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("fuzz"));
    if ((result.error == ImageInput::Error::none) == result.image.isNull())
        std::abort();
    if (result.error != ImageInput::Error::none && result.errorText.isEmpty())
        std::abort();
    if (!result.image.isNull()
        && (result.image.format() != QImage::Format_RGBA8888 || result.image.width() > ImageInput::kThumbnailSize.width()
            || result.image.height() > ImageInput::kThumbnailSize.height()))
        std::abort();
    return 0;
}
