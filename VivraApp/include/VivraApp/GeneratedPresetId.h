#pragma once

#include <QString>

// Ids of the presets the application makes: "glowmesh-generated-" and eight lower-case hex
// digits. An id never comes from outside input, so it always names a plain file in the presets
// folder. Callable from any thread.
namespace GeneratedPresetId {

inline constexpr const char* kPrefix = "glowmesh-generated-";

// The first eight characters of a new random UUID's text, lower-cased.
QString makeSuffix();
QString idForSuffix(const QString& suffix);

} // namespace GeneratedPresetId
