#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// A file read whole where it may be anything a user or another program put at the path: only a
// regular file is read, it is opened without blocking (a named pipe with no writer would hang a
// plain open) and never read past a cap (a device such as /dev/zero has no end). Callable from
// any thread.
class RegularFile {
public:
    enum class Status { read, missing, notRegular, tooLarge, unreadable };
    enum class Kind { regular, directory, namedPipe, socket, device, link, other };

    struct Result {
        Status status = Status::unreadable;
        QByteArray data;               // the content, when read
        Kind kind = Kind::other;       // what the path names (after links, when followed)
        bool throughLink = false;      // the path is a symbolic link that was followed
        int error = 0;                 // errno of a failed call, for missing and unreadable
    };

    // The content of path, at most maxBytes of it. With followLinks false a symbolic link is not
    // opened but reported as a file of kind link.
    static Result read(const QString& path, qint64 maxBytes, bool followLinks = true);
};

} // namespace platform
