#pragma once

// Where the settings application answers on the session bus: the running `vivra` owns the
// service name and serves its application object there; the share target listens to it.
namespace VivraBusName {

inline constexpr const char* kServiceName = "xy.halcyra.Vivra";
inline constexpr const char* kObjectPath = "/xy/halcyra/Vivra";
inline constexpr const char* kInterface = "xy.halcyra.Vivra.Application";

} // namespace VivraBusName
