#pragma once

#include <vector>

namespace platform {

// Stands in for the notification haptic generator: a desktop has no haptic engine, so every
// request is only recorded, process-wide, for tests to read. Callable from any thread.
class NotificationFeedbackGenerator {
public:
    enum class FeedbackType { success, warning, error };

    void prepare();
    void notificationOccurred(FeedbackType type);

    // Every notification requested in this process, oldest first.
    static std::vector<FeedbackType> recordedNotifications();
    static int prepareCount();
    static void clearRecords();
};

} // namespace platform
