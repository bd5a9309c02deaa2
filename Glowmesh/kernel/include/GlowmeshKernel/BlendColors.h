#pragma once

#include <GlowmeshKernel/Uniforms.h>

#include <cstddef>
#include <cstdint>

class KernelScheduler;

// A borrowed RGBA8 image: `height` rows of `width` pixels, row y starting at
// pixels + y * stride bytes, bytes in the order red, green, blue, alpha.
struct RgbaBuffer {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// The gradient kernel: fills every pixel (gx, gy) of `target` with the inverse-distance weighted
// L*a*b* blend of the stops in `uniforms`, converted to sRGB, each channel stored as
// round(clamp(x, 0, 1) * 255). Single precision, SIMD of the widest kind this machine runs,
// rows spread over `scheduler` (the shared one when omitted).
// May be called from any thread; concurrent calls share the scheduler's workers.
void blend_colors(const Uniforms& uniforms, const RgbaBuffer& target);
void blend_colors(const Uniforms& uniforms, const RgbaBuffer& target, KernelScheduler& scheduler);

// The plain scalar kernel, one pixel after the other on the calling thread: the reference the
// fast kernel is measured and tested against. May be called from any thread.
void blend_colors_scalar(const Uniforms& uniforms, const RgbaBuffer& target);
