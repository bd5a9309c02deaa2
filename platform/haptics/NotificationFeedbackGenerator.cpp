/*
 * Records every haptic request in one process-wide store instead of playing it. Every instance
 * method and every static reader takes the same mutex, so calls from any thread see one ordered
 * list of notifications and one prepare count. clearRecords resets both under that lock, so no
 * reader sees one cleared without the other.
 */
#include "platform/NotificationFeedbackGenerator.h"

#include <mutex>

namespace platform {
namespace {

struct Records {
    std::mutex lock; // guards the two fields below
    std::vector<NotificationFeedbackGenerator::FeedbackType> notifications;
    int prepares = 0;
};

// A function-local static is initialised on the first call, thread-safely, so nothing has to set
// the store up before the first use.
Records& records()
{
    static Records* shared = new Records; // outlives static destruction
    return *shared;
}

} // namespace

void NotificationFeedbackGenerator::prepare()
{
    Records& r = records();
    std::lock_guard guard(r.lock);
    ++r.prepares;
}

void NotificationFeedbackGenerator::notificationOccurred(FeedbackType type)
{
    Records& r = records();
    std::lock_guard guard(r.lock);
    r.notifications.push_back(type);
}

std::vector<NotificationFeedbackGenerator::FeedbackType> NotificationFeedbackGenerator::recordedNotifications()
{
    Records& r = records();
    std::lock_guard guard(r.lock);
    // Returned by value while the lock is held, so the caller's copy is unaffected by later
    // pushes.
    return r.notifications;
}

int NotificationFeedbackGenerator::prepareCount()
{
    Records& r = records();
    std::lock_guard guard(r.lock);
    return r.prepares;
}

void NotificationFeedbackGenerator::clearRecords()
{
    Records& r = records();
    std::lock_guard guard(r.lock);
    r.notifications.clear();
    r.prepares = 0;
}

} // namespace platform
