// The SIMD kernel. Highway compiles this file once per x86 instruction set and picks the widest
// one the running machine has, so one build runs everywhere and uses AVX-512 where it exists.
#undef HWY_TARGET_INCLUDE
// Names this very file so that foreach_target.h includes it again once per enabled instruction
// set; it must match the file's name, or the per-target copies are not made.
#define HWY_TARGET_INCLUDE "BlendColorsSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include "BlendRows_p.h"
#include "FrameConstants_p.h"
#include "KernelMath_p.h"

#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace glowmesh_kernel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::ScalableTag<float>;
using VF = hn::Vec<DF>;

// Fractional part v − floor(v), in [0, 1) for finite v, negatives included: −0.25 gives 0.75.
HWY_INLINE VF fractV(VF v) { return hn::Sub(v, hn::Floor(v)); }

// base^exponent for base >= 0 as e^(exponent * ln base); pow's results at 0 and on overflow.
HWY_INLINE VF powV(DF df, VF base, VF exponent, VF atZero)
{
    // Exp of exponent · Log(base) stands in for pow; above the cutoff the result is forced to
    // infinity instead of being taken from Exp.
    const VF arg = hn::Mul(exponent, hn::Log(df, base));
    const VF result = hn::IfThenElse(hn::Gt(arg, hn::Set(df, 88.72f)), hn::Inf(df), hn::Exp(df, arg));
    // A zero base does not go through Log: it takes atZero, which blendRowsT sets from the sign of
    // the power.
    return hn::IfThenElse(hn::Eq(base, hn::Zero(df)), atZero, result);
}

HWY_INLINE VF labToXyzComponentV(DF df, VF v)
{
    const VF cube = hn::Mul(hn::Mul(v, v), v);
    const VF linear = hn::Mul(hn::Sub(v, hn::Set(df, 0.137931034f)), hn::Set(df, 1.0f / 7.787f));
    return hn::IfThenElse(hn::Gt(cube, hn::Set(df, 0.008856f)), cube, linear);
}

// c^(5/12) for c in [0.0031308, 1], the only range whose result is not clamped away: log2 and
// exp2 with short polynomials, relative error about 2e-6, far below the 1/510 that rounding
// to eight bits can hide.
HWY_INLINE VF gammaPowerV(DF df, VF c)
{
    const hn::RebindToSigned<DF> di;
    // c = m * 2^e with m in [sqrt(1/2), sqrt(2)).
    const auto bits = hn::BitCast(di, c);
    // Subtracting the bit pattern of the low end of the mantissa range before shifting out the 23
    // mantissa bits gives the exponent e that leaves m within [sqrt(1/2), sqrt(2)); removing e
    // from the exponent field then gives m, and t = m − 1.
    const auto e = hn::ShiftRight<23>(hn::Sub(bits, hn::Set(di, 0x3F3504F3)));
    const VF t = hn::Sub(hn::BitCast(df, hn::Sub(bits, hn::ShiftLeft<23>(e))), hn::Set(df, 1.0f));
    VF q = hn::Set(df, -0.206858124f);
    q = hn::MulAdd(q, t, hn::Set(df, 0.318407118f));
    q = hn::MulAdd(q, t, hn::Set(df, -0.366413259f));
    q = hn::MulAdd(q, t, hn::Set(df, 0.479793884f));
    q = hn::MulAdd(q, t, hn::Set(df, -0.721208468f));
    q = hn::MulAdd(q, t, hn::Set(df, 1.4427018f));
    // log2 c = e + t · q(t), with q a polynomial in t evaluated by Horner's rule.
    const VF log2c = hn::MulAdd(t, q, hn::ConvertTo(df, e));

    const VF y = hn::Mul(log2c, hn::Set(df, 0.41666667f));
    // Splitting y into a whole part and f in [−0.5, 0.5] lets p approximate 2^f; adding the whole
    // part into the exponent field multiplies by 2^whole, and the clamped input keeps that
    // exponent normal.
    const VF whole = hn::Round(y);
    const VF f = hn::Sub(y, whole);
    VF p = hn::Set(df, 0.00134004322f);
    p = hn::MulAdd(p, f, hn::Set(df, 0.0096760371f));
    p = hn::MulAdd(p, f, hn::Set(df, 0.0555032721f));
    p = hn::MulAdd(p, f, hn::Set(df, 0.240221074f));
    p = hn::MulAdd(p, f, hn::Set(df, 0.693147207f));
    p = hn::MulAdd(p, f, hn::Set(df, 1.00000008f));
    return hn::BitCast(df, hn::Add(hn::BitCast(di, p), hn::ShiftLeft<23>(hn::ConvertTo(di, whole))));
}

HWY_INLINE VF srgbGammaV(DF df, VF c)
{
    const VF threshold = hn::Set(df, 0.0031308f);
    // The clamp keeps gammaPowerV inside its range in every lane. Lanes at or below the threshold
    // then take the linear branch, and lanes above 1 get the curve's value at 1, which is 1.
    const VF inRange = hn::Min(hn::Max(c, threshold), hn::Set(df, 1.0f));
    const VF curve = hn::Sub(hn::Mul(hn::Set(df, 1.055f), gammaPowerV(df, inRange)), hn::Set(df, 0.055f));
    return hn::IfThenElse(hn::Gt(c, threshold), curve, hn::Mul(hn::Set(df, 12.92f), c));
}

// round(clamp(v, 0, 1) * 255) as a 32-bit lane; NaN becomes 0 as in the scalar kernel.
HWY_INLINE hn::Vec<hn::RebindToSigned<DF>> unorm8V(DF df, VF v)
{
    const hn::RebindToSigned<DF> di;
    // A NaN compares false and becomes 0 here. ConvertTo truncates, so the added 0.5 rounds: 0.5 ·
    // 255 + 0.5 = 128 gives 128.
    v = hn::IfThenElseZero(hn::Gt(v, hn::Zero(df)), v);
    v = hn::Min(v, hn::Set(df, 1.0f));
    return hn::ConvertTo(di, hn::Add(hn::Mul(v, hn::Set(df, 255.0f)), hn::Set(df, 0.5f)));
}

template <int kStops, bool kPowerFour>
void blendRowsT(const FrameConstants& k, const RgbaBuffer& target, int rowBegin, int rowEnd)
{
    const DF df;
    const hn::RebindToUnsigned<DF> du32;
    const size_t lanes = hn::Lanes(df);

    const VF w = hn::Set(df, k.w);
    const VF bias = hn::Set(df, k.bias);
    // The falloff works on the squared distance, so dist^power is taken as squared^(power / 2)
    // with no root: for power 2 and a distance of 0.5 that is 0.25^1 = 0.25.
    const VF halfPower = hn::Set(df, k.power * 0.5f);
    const VF one = hn::Set(df, 1.0f);
    // What dist^power gives at distance 0, as pow would: 0 for a positive power, 1 for a zero
    // power, infinity for a negative one, which gives a stop right under the pixel weight 0.
    const VF powerAtZero = hn::Set(df, k.power > 0.0f ? 0.0f : (k.power == 0.0f ? 1.0f : HUGE_VALF));
    // With zero noise the hash and both sines are skipped, since sin · 0 would add nothing to the
    // position.
    const bool withNoise = k.noise != 0.0f;
    const VF noise = hn::Set(df, k.noise);
    const VF twoPi = hn::Set(df, kTwoPi);

    // Room for one vector of the widest target in 32-bit lanes, for the last partial block of a
    // row.
    HWY_ALIGN std::uint32_t tail[HWY_MAX_BYTES / 4];

    for (int gy = rowBegin; gy < rowEnd; ++gy) {
        std::uint8_t* row = target.pixels + gy * target.stride;
        const float y = static_cast<float>(gy);
        // The row's part of the jitter hash, in the same order as the scalar hash23.
        const float py = fract(y / k.w * 441.423f);
        const float pz = fract(0.0f * 0.0973f);
        const VF pyPlus = hn::Set(df, py + 19.19f);
        const VF pyTerm = hn::Set(df, py * (pz + 19.19f));
        const VF pyV = hn::Set(df, py);
        const VF pzV = hn::Set(df, pz);
        const VF yV = hn::Set(df, y);
        const VF rowV = hn::Set(df, y / k.w);

        for (int gx = 0; gx < k.width; gx += static_cast<int>(lanes)) {
            // The lanes hold the columns gx, gx + 1, … gx + lanes − 1; lanes past the row's end
            // are computed but not stored.
            const VF x = hn::Iota(df, static_cast<float>(gx));
            VF uvx, uvy;
            if (withNoise) {
                const VF px0 = fractV(hn::Mul(hn::Div(x, w), hn::Set(df, 443.897f)));
                const VF d = hn::Add(hn::Add(hn::Mul(px0, pyPlus), pyTerm),
                                     hn::Mul(pzV, hn::Add(px0, hn::Set(df, 19.19f))));
                const VF px = hn::Add(px0, d);
                const VF pyd = hn::Add(pyV, d);
                const VF pzd = hn::Add(pzV, d);
                const VF nx = fractV(hn::Mul(hn::Add(px, pyd), pzd));
                const VF ny = fractV(hn::Mul(hn::Add(px, pzd), pyd));
                uvx = hn::Div(hn::Add(x, hn::Mul(hn::Sin(df, hn::Mul(twoPi, nx)), noise)), w);
                uvy = hn::Div(hn::Add(yV, hn::Mul(hn::Sin(df, hn::Mul(twoPi, ny)), noise)), w);
            } else {
                uvx = hn::Div(x, w);
                uvy = rowV;
            }

            // Sized at least one because a C array cannot have zero elements; with kStops = 0 it
            // is never touched.
            VF c[kStops > 0 ? kStops : 1];
            VF total = hn::Zero(df);
            for (int i = 0; i < kStops; ++i) {
                const VF dx = hn::Sub(uvx, hn::Set(df, k.pointX[i]));
                const VF dy = hn::Sub(uvy, hn::Set(df, k.pointY[i]));
                const VF squared = hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
                VF falloff;
                if constexpr (kPowerFour)
                    falloff = hn::Mul(squared, squared); // dist^4 without the root and the power
                else
                    falloff = powV(df, squared, halfPower, powerAtZero);
                c[i] = hn::Div(one, hn::Add(bias, falloff));
                total = hn::Add(total, c[i]);
            }
            // With no stops this is infinite but unused, which leaves colour and alpha zero as in
            // the scalar kernel.
            const VF invTotal = hn::Div(one, total);
            VF lab0 = hn::Zero(df), lab1 = hn::Zero(df), lab2 = hn::Zero(df), alpha = hn::Zero(df);
            for (int i = 0; i < kStops; ++i) {
                const VF weight = hn::Mul(c[i], invTotal);
                lab0 = hn::Add(lab0, hn::Mul(hn::Set(df, k.lightness[i]), weight));
                lab1 = hn::Add(lab1, hn::Mul(hn::Set(df, k.greenRed[i]), weight));
                lab2 = hn::Add(lab2, hn::Mul(hn::Set(df, k.blueYellow[i]), weight));
                alpha = hn::Add(alpha, hn::Mul(hn::Set(df, k.opacity[i]), weight));
            }

            const VF fy = hn::Mul(hn::Add(lab0, hn::Set(df, 16.0f)), hn::Set(df, 1.0f / 116.0f));
            const VF fx = hn::Add(hn::Mul(lab1, hn::Set(df, 1.0f / 500.0f)), fy);
            const VF fz = hn::Sub(fy, hn::Mul(lab2, hn::Set(df, 1.0f / 200.0f)));
            // X / 100 etc. folded into one factor each; Y / 100 is the component itself.
            const VF xr = hn::Mul(hn::Set(df, 0.95047f), labToXyzComponentV(df, fx));
            const VF yr = labToXyzComponentV(df, fy);
            const VF zr = hn::Mul(hn::Set(df, 1.08883f), labToXyzComponentV(df, fz));

            const VF r = hn::Sub(hn::Sub(hn::Mul(hn::Set(df, 3.2406f), xr), hn::Mul(hn::Set(df, 1.5372f), yr)),
                                 hn::Mul(hn::Set(df, 0.4986f), zr));
            const VF g = hn::Add(hn::Add(hn::Mul(hn::Set(df, -0.9689f), xr), hn::Mul(hn::Set(df, 1.8758f), yr)),
                                 hn::Mul(hn::Set(df, 0.0415f), zr));
            const VF b = hn::Add(hn::Sub(hn::Mul(hn::Set(df, 0.0557f), xr), hn::Mul(hn::Set(df, 0.2040f), yr)),
                                 hn::Mul(hn::Set(df, 1.0570f), zr));

            // Little-endian bytes red, green, blue, alpha per 32-bit lane.
            auto pixels = hn::Or(hn::Or(unorm8V(df, srgbGammaV(df, r)), hn::ShiftLeft<8>(unorm8V(df, srgbGammaV(df, g)))),
                                 hn::Or(hn::ShiftLeft<16>(unorm8V(df, srgbGammaV(df, b))),
                                        hn::ShiftLeft<24>(unorm8V(df, alpha))));
            const auto packed = hn::BitCast(du32, pixels);
            const int remaining = k.width - gx;
            if (remaining >= static_cast<int>(lanes)) {
                hn::StoreU(packed, du32, reinterpret_cast<std::uint32_t*>(row + 4 * gx));
            } else {
                // Near the row's end the vector goes into the aligned scratch and only the
                // remaining pixels are copied, so the write never passes the row: width 100 with
                // 16 lanes leaves 4 pixels, 16 bytes, at gx = 96.
                hn::Store(packed, du32, tail);
                std::memcpy(row + 4 * gx, tail, static_cast<std::size_t>(remaining) * 4);
            }
        }
    }
}

template <bool kPowerFour>
void blendRowsForStops(const FrameConstants& k, const RgbaBuffer& target, int rowBegin, int rowEnd)
{
    // The stop count becomes a template argument so the stop loops have fixed lengths; any count
    // outside 0 to 7 takes the eight-stop form.
    switch (k.stops) {
    case 0: return blendRowsT<0, kPowerFour>(k, target, rowBegin, rowEnd);
    case 1: return blendRowsT<1, kPowerFour>(k, target, rowBegin, rowEnd);
    case 2: return blendRowsT<2, kPowerFour>(k, target, rowBegin, rowEnd);
    case 3: return blendRowsT<3, kPowerFour>(k, target, rowBegin, rowEnd);
    case 4: return blendRowsT<4, kPowerFour>(k, target, rowBegin, rowEnd);
    case 5: return blendRowsT<5, kPowerFour>(k, target, rowBegin, rowEnd);
    case 6: return blendRowsT<6, kPowerFour>(k, target, rowBegin, rowEnd);
    case 7: return blendRowsT<7, kPowerFour>(k, target, rowBegin, rowEnd);
    default: return blendRowsT<8, kPowerFour>(k, target, rowBegin, rowEnd);
    }
}

void BlendRowsSimd(const FrameConstants& k, const RgbaBuffer& target, int rowBegin, int rowEnd)
{
    // Only a power of exactly 4 takes the squared · squared path; every other power goes through
    // Log and Exp for each stop and lane.
    if (k.power == 4.0f)
        blendRowsForStops<true>(k, target, rowBegin, rowEnd);
    else
        blendRowsForStops<false>(k, target, rowBegin, rowEnd);
}

} // namespace HWY_NAMESPACE
} // namespace glowmesh_kernel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace glowmesh_kernel {

// Compiled once, after every target: builds the table of each target's BlendRowsSimd for dispatch.
HWY_EXPORT(BlendRowsSimd);

void blendRowsSimd(const FrameConstants& constants, const RgbaBuffer& target, int rowBegin, int rowEnd)
{
    // Picks the table entry for the best target the running processor supports and calls it.
    HWY_DYNAMIC_DISPATCH(BlendRowsSimd)(constants, target, rowBegin, rowEnd);
}

} // namespace glowmesh_kernel
#endif
