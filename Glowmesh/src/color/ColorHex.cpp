/*
 * Unpacks 0xRRGGBB into channels scaled to 0–1; bits above 23 are ignored, and alpha passes
 * through unchanged.
 */
#include "Glowmesh/ColorHex.h"

platform::PlatformColor colorFromHex(std::uint64_t hex, double alpha)
{
    const auto channel = [hex](int shift) { return double((hex >> shift) & 0xff) / 255.0; };
    return {channel(16), channel(8), channel(0), alpha};
}
