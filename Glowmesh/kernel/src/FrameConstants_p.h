#pragma once

#include <GlowmeshKernel/Uniforms.h>

namespace glowmesh_kernel {

// What every row of one frame shares, worked out once per frame in the kernel's own float order.
struct FrameConstants {
    int stops = 0;
    int width = 0;
    int height = 0;
    float w = 0.0f;
    float bias = 0.0f;
    float power = 0.0f;
    float noise = 0.0f;
    float pointX[Uniforms::COLOR_SLOT] = {};
    float pointY[Uniforms::COLOR_SLOT] = {}; // already scaled by H / W
    float lightness[Uniforms::COLOR_SLOT] = {};
    float greenRed[Uniforms::COLOR_SLOT] = {};
    float blueYellow[Uniforms::COLOR_SLOT] = {};
    float opacity[Uniforms::COLOR_SLOT] = {};

    FrameConstants(const Uniforms& u, int width, int height)
        : stops(u.usedSlots())
        , width(width)
        , height(height)
        , w(static_cast<float>(width))
        , bias(u.bias)
        , power(u.power)
        , noise(u.noise)
    {
        const float h = static_cast<float>(height);
        for (int i = 0; i < stops; ++i) {
            pointX[i] = u.point(i).x;
            pointY[i] = u.point(i).y * h / w;
            lightness[i] = u.color(i).x;
            greenRed[i] = u.color(i).y;
            blueYellow[i] = u.color(i).z;
            opacity[i] = u.color(i).w;
        }
    }
};

} // namespace glowmesh_kernel
