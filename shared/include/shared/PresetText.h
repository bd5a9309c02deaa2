#pragma once

#include <QString>

#include <optional>

// Why text cannot be kept as an id or title of a preset file and read back exactly (as a phrase
// such as "the character U+000D at position 2"), or nothing when it can: XML has no spelling for
// NUL and most control characters (a carriage return is read back as a line feed), and UTF-8 none
// for a lone surrogate. The one rule for titles: saving refuses by it, and the share target
// refuses a name by it before it sends one. Callable from any thread.
std::optional<QString> unstorablePresetText(const QString& text);
