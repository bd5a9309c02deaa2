#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace platform {

// The photo library: PNG files in the user's XDG Pictures folder.
class PhotoLibrary {
public:
    PhotoLibrary() = delete;

    // The folder photos are saved to (created when saving).
    static QString folderPath();

    // Writes image as a new PNG file with a name no other file has; never replaces a file. The
    // file appears under its name only once it is whole on the disk, with the permissions the
    // umask gives any new file; a failure (an image that cannot be encoded, a full disk) leaves
    // nothing behind, and what an earlier save killed on the way left is removed. Returns the
    // file's path, or the reason it could not be written. Callable from any thread.
    static std::optional<QString> writeImage(const QImage& image, QString* error = nullptr);

    // Encodes and writes off the main thread, then runs completion on the main thread with the
    // error text, or nothing on success; completion is dropped when context is gone by then.
    // Main thread only.
    static void saveImage(const QImage& image, QObject* context,
                          std::function<void(const std::optional<QString>& error)> completion);
};

} // namespace platform
