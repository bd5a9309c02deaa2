/*
 * Converts sRGB colours to CIE XYZ and L*a*b* against a D65 white of 95.047, 100 and 108.883.
 * xyz() and lab() round to two places at each stage, so lab() starts from an already rounded XYZ.
 * exactLabFromBytes and bytesFromExactLab skip all rounding, so k-means means can move freely in
 * L*a*b* and map back to 8-bit sRGB.
 */
#include "Hueprobe/ColorSpaces.h"

#include "Rounding_p.h"

#include <algorithm>
#include <cmath>

namespace Hueprobe {
namespace {

double linear(double c)
{
    // sRGB decoding: linear up to 0.04045, a 2.4 power above it.
    return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
}

double labF(double t)
{
    return t > 0.008856 ? std::pow(t, 0.3333333333333333) : 7.787 * t + 0.13793103448275862;
}

double labFInverse(double f)
{
    const double cubed = f * f * f;
    return cubed > 0.008856 ? cubed : (f - 0.13793103448275862) / 7.787;
}

XYZ unroundedXYZ(double r, double g, double b)
{
    const double R = linear(r) * 100;
    const double G = linear(g) * 100;
    const double B = linear(b) * 100;
    return {0.4124 * R + 0.3576 * G + 0.1805 * B, 0.2126 * R + 0.7152 * G + 0.0722 * B,
            0.0193 * R + 0.1192 * G + 0.9505 * B};
}

Lab unroundedLab(const XYZ& v)
{
    const double fx = labF(v.X / 95.047);
    const double fy = labF(v.Y / 100);
    const double fz = labF(v.Z / 108.883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

int encodedByte(double linearValue)
{
    const double c = linearValue > 0.0031308 ? 1.055 * std::pow(linearValue, 1 / 2.4) - 0.055 : 12.92 * linearValue;
    // Means may lie outside the sRGB gamut, so the byte is clamped: an encoded 1.2 gives 255, not
    // 306.
    return std::clamp(int(std::lround(c * 255)), 0, 255);
}

} // namespace

XYZ xyz(const platform::PlatformColor& color)
{
    const XYZ v = unroundedXYZ(color.red, color.green, color.blue);
    return {roundedToPlaces(v.X, 2), roundedToPlaces(v.Y, 2), roundedToPlaces(v.Z, 2)};
}

Lab labFromXYZ(const XYZ& v)
{
    const Lab l = unroundedLab(v);
    return {roundedToPlaces(l.L, 2), roundedToPlaces(l.a, 2), roundedToPlaces(l.b, 2)};
}

Lab lab(const platform::PlatformColor& color)
{
    return labFromXYZ(xyz(color));
}

Lab exactLabFromBytes(int red, int green, int blue)
{
    return unroundedLab(unroundedXYZ(red / 255.0, green / 255.0, blue / 255.0));
}

void bytesFromExactLab(const Lab& l, int& red, int& green, int& blue)
{
    const double fy = (l.L + 16) / 116;
    // Here white has Y 1, not 100, to match the inverse matrix; L* 100 with a* and b* 0 gives
    // 0.95047, 1 and 1.08883, and bytes 255, 255, 255.
    const double x = labFInverse(fy + l.a / 500) * 0.95047;
    const double y = labFInverse(fy);
    const double z = labFInverse(fy - l.b / 200) * 1.08883;
    red = encodedByte(3.2406 * x - 1.5372 * y - 0.4986 * z);
    green = encodedByte(-0.9689 * x + 1.8758 * y + 0.0415 * z);
    blue = encodedByte(0.0557 * x - 0.2040 * y + 1.0570 * z);
}

} // namespace Hueprobe
