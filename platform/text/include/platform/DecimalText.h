#pragma once

#include <QString>

namespace platform {

// What C's printf writes for "%.<decimals>f": the exact binary value rounded to nearest with ties
// to even (1.25 gives "1.2", where QString::asprintf gives "1.3"), "-" kept on negative zero,
// "inf" and "nan" as they are. The same in every locale. decimals is clamped to [0, 17]. Callable
// from any thread.
QString decimalText(double value, int decimals);

} // namespace platform
