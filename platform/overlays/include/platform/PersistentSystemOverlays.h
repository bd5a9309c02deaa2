#pragma once

#include <vector>

namespace platform {

// Stands in for the visibility of the persistent system overlays (the home indicator and the
// like) that a window asks for: a desktop draws none, so every request is only recorded,
// process-wide, for tests to read. Callable from any thread.
class PersistentSystemOverlays {
public:
    enum class Visibility { automatic, visible, hidden };

    PersistentSystemOverlays() = delete;

    static void request(Visibility visibility);

    // Every request made in this process, oldest first.
    static std::vector<Visibility> recordedRequests();
    static void clearRecords();
};

} // namespace platform
