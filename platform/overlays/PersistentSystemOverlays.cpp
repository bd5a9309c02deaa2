/*
 * Keeps every requested overlay visibility in one process-wide list behind a mutex: request
 * appends, recordedRequests copies the list out under the lock, and clearRecords empties it.
 */
#include "platform/PersistentSystemOverlays.h"

#include <mutex>

namespace platform {
namespace {

struct Records {
    std::mutex lock; // guards requests
    std::vector<PersistentSystemOverlays::Visibility> requests;
};

Records& records()
{
    static Records* shared = new Records; // outlives static destruction
    return *shared;
}

} // namespace

void PersistentSystemOverlays::request(Visibility visibility)
{
    Records& r = records();
    std::lock_guard guard(r.lock);
    r.requests.push_back(visibility);
}

std::vector<PersistentSystemOverlays::Visibility> PersistentSystemOverlays::recordedRequests()
{
    Records& r = records();
    std::lock_guard guard(r.lock);
    // Returns a copy taken under the lock, so later requests never change what a caller holds.
    return r.requests;
}

void PersistentSystemOverlays::clearRecords()
{
    Records& r = records();
    std::lock_guard guard(r.lock);
    r.requests.clear();
}

} // namespace platform
