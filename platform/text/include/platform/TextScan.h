#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace platform {

// The text scanner's number scans. Each first skips white space and newlines from pos; on success
// it moves pos past the number, on failure it leaves pos where it was. Callable from any thread.

// 0-9, a-f or A-F.
bool isHexDigit(QChar c);

// An optional "0x" or "0X" (taken only when a hex digit follows), then at least one hex digit. A
// number too large for 64 bits gives the largest value.
std::optional<std::uint64_t> scanHexLongLong(QStringView text, qsizetype& pos);

// An optional sign, digits with an optional fraction (at least one digit in all), then an optional
// exponent. A value out of a double's range (e.g. "1e999" or "1e-999") gives no number.
std::optional<double> scanDouble(QStringView text, qsizetype& pos);

} // namespace platform
