#pragma once

#include <platform/PlatformColor.h>

#include <cstdint>

// Red from bits 16-23, green from 8-15, blue from 0-7, each /255; higher bits are ignored.
platform::PlatformColor colorFromHex(std::uint64_t hex, double alpha = 1.0);
