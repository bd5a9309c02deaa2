#pragma once

#include <QString>

#include <functional>

namespace platform::testing {

// Runs body in a child process that sees a small tmpfs at folder (made when missing), in a mount
// namespace of its own: the mount is gone with the child and nobody else ever sees it. For tests
// of a full disk. body runs in a forked copy of this process (no gtest there: it says what went
// wrong on stderr and returns an exit code).
class PrivateTmpfs {
public:
    struct Result {
        bool mounted = false; // false: this machine cannot make the namespace; why says so
        int exitCode = -1;    // body's, or -1 when the child did not end normally
        QString why;
    };

    PrivateTmpfs() = delete;

    static Result run(const QString& folder, qint64 sizeBytes, const std::function<int()>& body);

    // Fills the file system that holds folder until it has no room left; false if it would not fill.
    static bool fill(const QString& folder);
};

} // namespace platform::testing
