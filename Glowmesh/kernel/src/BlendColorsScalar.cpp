/*
 * Computes each pixel of the gradient one at a time in plain float arithmetic. blendRowsScalar
 * walks the given rows and hands every pixel to blendPixel, which weights each used stop by
 * inverse distance, blends the L*a*b* colours and opacity, and converts the result to sRGB bytes.
 * blend_colors_scalar runs it over the whole buffer on the caller's thread and writes nothing for
 * a null buffer or a non-positive size.
 */
#include <GlowmeshKernel/BlendColors.h>

#include "BlendRows_p.h"
#include "KernelMath_p.h"

#include <cmath>

// The reference: every step in the written order, one float operation at a time. It is compiled
// without FMA contraction, because the jitter hash takes fractional parts of products that are
// hundreds of units large and a single changed rounding moves the jitter completely.
namespace {

float labToXyzComponent(float v)
{
    const float cube = v * v * v;
    return cube > 0.008856f ? cube : (v - 0.137931034f) / 7.787f;
}

float srgbGamma(float c)
{
    return c > 0.0031308f ? 1.055f * std::pow(c, 0.41666667f) - 0.055f : 12.92f * c;
}

void blendPixel(const Uniforms& u, int stops, int width, int height, int gx, int gy, std::uint8_t* out)
{
    using namespace glowmesh_kernel;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float x = static_cast<float>(gx);
    const float y = static_cast<float>(gy);

    // Both coordinates are divided by the width, so a distance of 0.1 means a tenth of the width
    // in either direction; the hash is fed these same ratios.
    const Jitter n = hash23(x / w, y / w);
    const float uvx = (x + std::sin(kTwoPi * n.x) * u.noise) / w;
    const float uvy = (y + std::sin(kTwoPi * n.y) * u.noise) / w;

    float c[Uniforms::COLOR_SLOT];
    float total = 0.0f;
    for (int i = 0; i < stops; ++i) {
        const float dx = uvx - u.point(i).x;
        // A stop's y is scaled into the same width units: in a 200 × 100 view a stop at y = 1
        // lands at 0.5, the same as the bottom row's 100 / 200.
        const float dy = uvy - u.point(i).y * h / w;
        const float dist = std::sqrt(dx * dx + dy * dy);
        c[i] = 1.0f / (u.bias + std::pow(dist, u.power));
        total += c[i];
    }
    // With no stops the total stays 0 and this is infinite, but no weight uses it, so the Lab sum
    // stays zero and the alpha byte is 0.
    const float invTotal = 1.0f / total;
    float lab[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < stops; ++i) {
        const float weight = c[i] * invTotal;
        const Uniforms::Float4& color = u.color(i);
        lab[0] += color.x * weight;
        lab[1] += color.y * weight;
        lab[2] += color.z * weight;
        lab[3] += color.w * weight;
    }

    const float fy = (lab[0] + 16.0f) / 116.0f;
    const float fx = lab[1] / 500.0f + fy;
    const float fz = fy - lab[2] / 200.0f;
    const float xr = 95.047f * labToXyzComponent(fx) / 100.0f;
    const float yr = 100.000f * labToXyzComponent(fy) / 100.0f;
    const float zr = 108.883f * labToXyzComponent(fz) / 100.0f;

    const float r = 3.2406f * xr - 1.5372f * yr - 0.4986f * zr;
    const float g = -0.9689f * xr + 1.8758f * yr + 0.0415f * zr;
    const float b = 0.0557f * xr - 0.2040f * yr + 1.0570f * zr;

    out[0] = toUnorm8(srgbGamma(r));
    out[1] = toUnorm8(srgbGamma(g));
    out[2] = toUnorm8(srgbGamma(b));
    out[3] = toUnorm8(lab[3]);
}

} // namespace

void glowmesh_kernel::blendRowsScalar(const Uniforms& uniforms, const RgbaBuffer& target, int rowBegin, int rowEnd)
{
    const int stops = uniforms.usedSlots();
    for (int gy = rowBegin; gy < rowEnd; ++gy) {
        std::uint8_t* row = target.pixels + gy * target.stride;
        for (int gx = 0; gx < target.width; ++gx)
            blendPixel(uniforms, stops, target.width, target.height, gx, gy, row + 4 * gx);
    }
}

void blend_colors_scalar(const Uniforms& uniforms, const RgbaBuffer& target)
{
    if (target.pixels == nullptr || target.width <= 0 || target.height <= 0)
        return;
    glowmesh_kernel::blendRowsScalar(uniforms, target, 0, target.height);
}
