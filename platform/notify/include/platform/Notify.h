#pragma once

#include <functional>
#include <string>

namespace platform {

class SerialQueue;

// System-wide named notifications without a payload. A post reaches every registration of that
// name in every process on the session bus, the poster's own registrations included, one handler
// call per post. Without a session bus, delivery stays inside the process.
//
// On the bus a post is the signal "Posted" (one string argument, the name) of interface
// kNotifyInterface on object path kNotifyObjectPath. Other programs rely on this form.
inline constexpr const char* kNotifyObjectPath = "/xy/halcyra/Notify";
inline constexpr const char* kNotifyInterface = "xy.halcyra.Notify";
inline constexpr const char* kNotifyMember = "Posted";

inline constexpr int kNotifyStatusOk = 0;
inline constexpr int kNotifyStatusInvalidName = 1;
inline constexpr int kNotifyStatusInvalidToken = 2;
inline constexpr int kNotifyStatusFailed = 1000000;

// Where a handler runs: the main queue or a serial queue. A serial queue is borrowed: cancel the
// registration before the queue is destroyed.
class NotifyQueue {
public:
    static NotifyQueue main() { return NotifyQueue(nullptr); }
    NotifyQueue(SerialQueue& queue) // NOLINT: implicit, so a queue can be passed as it is
        : m_serial(&queue)
    {
    }

    SerialQueue* serialQueue() const { return m_serial; }

private:
    explicit NotifyQueue(SerialQueue* serial)
        : m_serial(serial)
    {
    }
    SerialQueue* m_serial = nullptr;
};

using NotifyHandler = std::function<void(int token)>;

// Posts name. Returns once the post has left this process (reached the bus, or was queued for the
// local registrations), so a process may exit right after posting. Callable from any thread.
int notify_post(const std::string& name);

// Registers handler for name; it runs on queue once per post, with the registration's token.
// Writes the token to *outToken when given. Callable from any thread; needs a Qt application to
// deliver (its main thread receives from the bus).
int notify_register_dispatch(const std::string& name, int* outToken, NotifyQueue queue, NotifyHandler handler);
// The same, returning the token, or -1 when the registration failed.
int notify_register_dispatch(const std::string& name, NotifyQueue queue, NotifyHandler handler);

// Ends a registration; a handler call already queued for it is dropped. Callable from any thread.
int notify_cancel(int token);

// Tests, between cases: returns once every post this process made has come back from the bus and
// the main-queue handler calls it gave have run, so that no post of one case reaches the next.
// Main thread only.
void settleNotificationsForTesting();

} // namespace platform
