#pragma once

#include <QString>

#include <optional>

class QDBusConnection;
class QDBusMessage;

namespace platform {

// Who is calling over the bus. The services act on this user's screen, settings and files; on a
// bus that admits other users, their calls are refused with kAccessDenied.
namespace BusCaller {

inline constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";

// Whether the sender of message runs as this process's user; false too when the bus cannot
// tell. Asks the bus, so it waits for its answer. Callable from any thread.
bool runsAsThisUser(const QDBusConnection& connection, const QDBusMessage& message);
// The user the sender of message runs as; nothing when the bus cannot tell. Asks the bus.
// Callable from any thread.
std::optional<uint> userOf(const QDBusConnection& connection, const QDBusMessage& message);

// The text of the refusal sent to a caller of another user.
QString refusalText();

} // namespace BusCaller

} // namespace platform
