#pragma once

#include <cmath>
#include <cstdint>

// Pieces of the per-pixel steps that the scalar and the SIMD kernel must compute bit for bit
// alike (the jitter hash) or that are cheap enough to share.
namespace glowmesh_kernel {

// 2π from the single-precision π, doubled exactly.
inline constexpr float kTwoPi = 2.0f * 3.14159265358979f;

inline float fract(float v) { return v - std::floor(v); }

struct Jitter {
    float x;
    float y;
};

// The per-pixel jitter of the seed (sx, sy, 0), in the written order of operations.
inline Jitter hash23(float sx, float sy)
{
    float px = fract(sx * 443.897f);
    float py = fract(sy * 441.423f);
    float pz = fract(0.0f * 0.0973f);
    const float d = px * (py + 19.19f) + py * (pz + 19.19f) + pz * (px + 19.19f);
    px += d;
    py += d;
    pz += d;
    return {fract((px + py) * pz), fract((px + pz) * py)};
}

// round(clamp(v, 0, 1) * 255); NaN becomes 0.
inline std::uint8_t toUnorm8(float v)
{
    v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

} // namespace glowmesh_kernel
