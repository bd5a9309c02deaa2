#pragma once

#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace Hueprobe {

// Reads an image file for colour extraction: any format Qt reads, as 8-bit RGBA (not
// premultiplied) in the image's own colour space, reduced while decoding where the format allows
// it. Callable from any thread.
class ImageInput {
    Q_DECLARE_TR_FUNCTIONS(ImageInput)
public:
    enum class Error { none, missingFile, unreadableFile, notAFile, notAnImage, tooLarge, decodingFailed, outOfMemory };

    struct Result {
        QImage image;
        Error error = Error::none;
        QString errorText; // one sentence for the person who chose the file
    };

    // The most pixels an image may have, whatever its format and whatever size it is read at: a
    // header claiming more is refused before anything is allocated. Qt's own allocation limit is
    // raised to let every image within it through.
    static constexpr int kMaxDecodedSide = 8192;
    static constexpr qint64 kMaxDecodedPixels = qint64(kMaxDecodedSide) * kMaxDecodedSide;
    // Files are read whole before decoding; larger ones are refused, and only regular files are
    // read (a named pipe or a device is refused with what it is).
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;
    static constexpr QSize kThumbnailSize{200, 200};

    // The size an image of `stored` pixels (as shown, after any rotation) is read at: at most
    // the stored size. Called once per read, on the reading thread.
    using TargetSize = std::function<QSize(QSize stored)>;

    // The image scaled to fit within maxSize (its aspect ratio kept, never enlarged); an empty
    // maxSize keeps the full size.
    static Result read(const QString& path, QSize maxSize = kThumbnailSize);
    static Result read(const QByteArray& bytes, const QString& displayName, QSize maxSize = kThumbnailSize);
    // The image averaged down to targetSize(its size), every pixel weighed by its alpha. PNG and
    // JPEG are reduced a few rows at a time while they are decoded (JPEG first by the decoder's
    // own scaling, as far as it stays at or above the target), so the full image is never held.
    static Result read(const QString& path, const TargetSize& targetSize);
    static Result read(const QByteArray& bytes, const QString& displayName, const TargetSize& targetSize);
    // The same through Qt's image readers alone, for every format; read() takes its own ways for
    // PNG and JPEG.
    static Result readWithImageReader(const QByteArray& bytes, const QString& displayName, QSize maxSize = kThumbnailSize);
    static Result readWithImageReader(const QByteArray& bytes, const QString& displayName, const TargetSize& targetSize);

    static TargetSize fittedWithin(QSize maxSize);

    // The refusal of an image of `size` that has more than kMaxDecodedPixels, the limit in its text.
    static Result tooLarge(const QString& displayName, QSize size);
    // The refusal of an image that did not fit in the memory left (size unknown: empty).
    static Result outOfMemory(const QString& displayName, QSize size = {});

    // The size that fits within maxSize with the same aspect ratio, each side at least 1 pixel.
    static QSize fittedSize(QSize size, QSize maxSize);

    // Whether JPEG data runs to its end-of-image marker. The decoder fills a truncated JPEG with
    // grey and reports success, which would turn into colours that are not in the image. Bytes
    // astray between segments are skipped, as every decoder skips them.
    static bool isCompleteJpeg(const QByteArray& bytes);

private:
    // Why the path is refused when it names something other than a regular file.
    static QString notAFileText(const QString& name, platform::RegularFile::Kind kind, bool throughLink);
};

} // namespace Hueprobe
