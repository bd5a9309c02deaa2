#pragma once

#include "platform/PlatformColor.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The text form of a colour in a preset file.
//
// Written as "rgba(%.3f, %.3f, %.3f, %.3f)" (components as they are, not clamped). Read, after all
// white space is removed, as "#" and a hexadecimal number (its low 24 bits are red, green, blue;
// alpha 1) or as "rgba(" four comma-separated decimals ")". Numbers are read with the scanner's
// rules (optional "0x" before hex digits; hex overflow saturates). Callable from any thread.

std::optional<platform::PlatformColor> colorFromHexString(const QString& text);
// A decimal that does not fit a double (e.g. "1e999") leaves the form unmatched rather than
// putting an infinite component into a preset.
std::optional<platform::PlatformColor> colorFromRGBAString(const QString& text);
// The hex form first, then the rgba form.
std::optional<platform::PlatformColor> colorFromString(const QString& text);

QString rgbaString(const platform::PlatformColor& color);
QStringList rgbaStrings(const std::vector<platform::PlatformColor>& colors);
// Strings that match neither form are dropped; the others keep their order.
std::vector<platform::PlatformColor> colorsFromStrings(const QStringList& texts);
