// The static wallpaper store's check of an image it is sent: any bytes are refused with a reason or
// give an image within the size limit, of the size its header gave.
#include "../platform/homescreen/standin/StaticWallpaperStore.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QImage image;
    const QString error = StaticWallpaperStore::decodeWallpaper(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), &image);
    if (error.isEmpty() == image.isNull())
        std::abort();
    if (!image.isNull() && (image.width() > StaticWallpaperStore::kMaxSide || image.height() > StaticWallpaperStore::kMaxSide))
        std::abort();
    return 0;
}
