/*
 * Converts colors between sRGB, CIE XYZ (D65 white) and CIE L*a*b* in order to sort colors by
 * perceived lightness and to change one LCh component of a color. Every step carries alpha through
 * unchanged as the fourth component. Channels outside 0 to 1 keep their sign through the gamma
 * curves instead of being clamped, so out-of-gamut values survive a round trip.
 */
#include "shared/ColorMaths.h"

#include <algorithm>
#include <cmath>

namespace ColorMaths {
namespace {

// Positive only above zero: zero and negative inputs take the negated magnitude.
double withSignOf(double source, double magnitude)
{
    return source > 0 ? magnitude : -magnitude;
}

double labF(double t)
{
    // Below the CIE threshold, the cube root gives way to the linear segment 7.787·t + 16/116.
    return t > 0.008856 ? std::pow(t, 0.3333333333333333) : 7.787036 * t + 0.137931;
}

double labFInverse(double f)
{
    const double cubed = f * f * f;
    // The inverse tests the cube of f, not f itself, against the same threshold, so both halves
    // meet where the forward function switches.
    return cubed > 0.008856 ? cubed : (f - 0.137931) / 7.787036;
}

} // namespace

Components rgbaComponents(const platform::PlatformColor& color)
{
    return {color.red, color.green, color.blue, color.alpha};
}

Components srgbToXYZ(const Components& rgba)
{
    double linear[3];
    for (int i = 0; i < 3; ++i) {
        // The curve is applied to the magnitude and the sign is put back, so a negative channel
        // mirrors a positive one.
        const double c = std::fabs(rgba[i]);
        const double l = c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
        linear[i] = withSignOf(rgba[i], l);
    }
    const auto [r, g, b] = linear;
    return {0.4124564 * r + 0.3575761 * g + 0.1804375 * b,
            0.2126729 * r + 0.7151522 * g + 0.072175 * b,
            0.0193339 * r + 0.119192 * g + 0.9503041 * b,
            rgba[3]};
}

Components xyzToLab(const Components& xyza)
{
    const double fx = labF(xyza[0] / 0.95047);
    // Y is not divided, because the white point's Y is 1.
    const double fy = labF(xyza[1]);
    const double fz = labF(xyza[2] / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz), xyza[3]};
}

Components labToXYZ(const Components& laba)
{
    const double fy = (laba[0] + 16) / 116;
    const double fx = fy + laba[1] / 500;
    const double fz = fy - laba[2] / 200;
    return {labFInverse(fx) * 0.95047, labFInverse(fy), labFInverse(fz) * 1.08883, laba[3]};
}

Components xyzToSRGB(const Components& xyza)
{
    const auto [x, y, z, alpha] = xyza;
    const double linear[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                              -0.969266 * x + 1.8760108 * y + 0.041556 * z,
                              0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
    Components out{0, 0, 0, alpha};
    for (int i = 0; i < 3; ++i) {
        const double c = std::fabs(linear[i]);
        const double e = c > 0.0031308 ? 1.055 * std::pow(c, 0.4166666666666667) - 0.055 : 12.92 * c;
        out[i] = withSignOf(linear[i], e);
    }
    return out;
}

double lightness(const platform::PlatformColor& color)
{
    // Gives L* scaled to 0 to 1; white (1, 1, 1) maps to about XYZ (0.9505, 1, 1.0888) and then to
    // L* 100, so the result is 1.0.
    return xyzToLab(srgbToXYZ(rgbaComponents(color)))[0] / 100;
}

std::vector<platform::PlatformColor> lightnessOrdered(std::vector<platform::PlatformColor> colors)
{
    // Equal lightness keeps the input order; lightness is recomputed for both colors on every
    // comparison.
    std::stable_sort(colors.begin(), colors.end(), [](const platform::PlatformColor& l, const platform::PlatformColor& r) {
        return lightness(l) < lightness(r);
    });
    return colors;
}

platform::PlatformColor setLChComponent(LChComponent component, const platform::PlatformColor& color, double value)
{
    const Components lab = xyzToLab(srgbToXYZ(rgbaComponents(color)));
    double lightnessValue = lab[0] / 100;
    // Chroma is scaled by 1/128 and hue is converted from radians to degrees, so both land roughly
    // in 0 to 1 like the other components.
    double chroma = std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]) * 0.0078125;
    double hue = std::atan2(lab[2], lab[1]) * 57.29577951308232;
    if (hue < 0)
        hue += 360;
    // Hue becomes a fraction of a turn; for example, atan2 giving −90° becomes 270° and then 0.75.
    hue /= 360;
    double opacity = lab[3];

    switch (component) {
    case LChComponent::hue:
        hue = value;
        break;
    case LChComponent::lightness:
        lightnessValue = value;
        break;
    case LChComponent::chroma:
        chroma = value;
        break;
    case LChComponent::opacity:
        opacity = value;
        break;
    }

    // Turns the hue fraction back into radians before rebuilding a and b.
    const double angle = hue * 360 / 57.29577951308232;
    const Components back{lightnessValue * 100, chroma * 128 * std::cos(angle), chroma * 128 * std::sin(angle), opacity};
    const Components rgba = xyzToSRGB(labToXYZ(back));
    // The result is not clamped, so a new component can produce channels outside 0 to 1.
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

} // namespace ColorMaths
