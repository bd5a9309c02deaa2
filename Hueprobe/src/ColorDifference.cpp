/*
 * Measures how far apart two colours are and classes the result. difference() applies the
 * euclidean formula to 0-255 components directly and the other three formulas to the rounded
 * L*a*b* from lab(), then rounds to two places before classified() picks the kind. cie76, cie94
 * and ciede2000 return unrounded values; the last two take their first argument as the reference,
 * so swapping the arguments can change the result.
 */
#include "Hueprobe/ColorDifference.h"

#include "Rounding_p.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Hueprobe {

ColorDifferenceResult ColorDifferenceResult::classified(double value)
{
    using enum Kind;
    // The exact zero test runs first; because difference() rounds beforehand, anything below 0.005
    // arrives here as 0 and is classed indentical. Bounds are inclusive: 2.00 is close, 2.01 near.
    if (value == 0)
        return {indentical, value};
    if (value <= 1)
        return {similar, value};
    if (value <= 2)
        return {close, value};
    if (value <= 10)
        return {near, value};
    if (value <= 50)
        return {different, value};
    return {far, value};
}

double cie76(const Lab& self, const Lab& other)
{
    const double dL = self.L - other.L;
    const double da = self.a - other.a;
    const double db = self.b - other.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

double cie94(const Lab& reference, const Lab& sample)
{
    const double c1 = std::sqrt(reference.a * reference.a + reference.b * reference.b);
    const double c2 = std::sqrt(sample.a * sample.a + sample.b * sample.b);
    const double dC = c1 - c2;
    const double dL = reference.L - sample.L;
    const double da = reference.a - sample.a;
    const double db = reference.b - sample.b;
    // Rounding can leave the hue term a hair below zero for colours of equal hue.
    const double dH = std::sqrt(std::max(0.0, da * da + db * db - dC * dC));
    // The weights use only the reference chroma c1, which makes the result depend on argument
    // order; a reference chroma of 20 gives sC 1.9 and sH 1.3.
    const double sC = 1 + 0.045 * c1;
    const double sH = 1 + 0.015 * c1;
    return std::sqrt(dL * dL + (dC / sC) * (dC / sC) + (dH / sH) * (dH / sH));
}

double ciede2000(const Lab& reference, const Lab& sample)
{
    constexpr double kPi = std::numbers::pi;
    const auto degrees = [](double radians) { return radians * 180 / kPi; };
    const auto radians = [](double degrees) { return degrees * kPi / 180; };
    const double pow25to7 = 6103515625.0;

    const double c1 = std::hypot(reference.a, reference.b);
    const double c2 = std::hypot(sample.a, sample.b);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    // g stretches a* by up to half at mean chroma 0 and falls towards 0 as chroma grows; hue and
    // chroma are then recomputed from the stretched a*.
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + pow25to7)));
    const double a1 = (1 + g) * reference.a;
    const double a2 = (1 + g) * sample.a;
    const double c1p = std::hypot(a1, reference.b);
    const double c2p = std::hypot(a2, sample.b);
    const auto hue = [&](double b, double a) {
        // A colour with no chroma gets hue 0 rather than the angle of a zero vector.
        if (a == 0 && b == 0)
            return 0.0;
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(reference.b, a1);
    const double h2 = hue(sample.b, a2);

    const double dLp = sample.L - reference.L;
    const double dCp = c2p - c1p;
    double dhp = 0;
    // With either chroma zero the hue difference stays 0; otherwise it is wrapped into -180 to
    // 180, so hues 350 and 10 differ by 20.
    if (c1p * c2p != 0) {
        dhp = h2 - h1;
        if (dhp > 180)
            dhp -= 360;
        else if (dhp < -180)
            dhp += 360;
    }
    const double dHp = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dhp / 2));

    const double lMean = (reference.L + sample.L) / 2;
    const double cpMean = (c1p + c2p) / 2;
    // With a zero chroma the mean hue stays the plain sum; otherwise hues more than 180 apart are
    // averaged the short way round, so 350 and 10 give 0, not 180.
    double hpMean = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::fabs(h1 - h2) <= 180)
            hpMean = (h1 + h2) / 2;
        else if (h1 + h2 < 360)
            hpMean = (h1 + h2 + 360) / 2;
        else
            hpMean = (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(hpMean - 30)) + 0.24 * std::cos(radians(2 * hpMean))
        + 0.32 * std::cos(radians(3 * hpMean + 6)) - 0.20 * std::cos(radians(4 * hpMean - 63));
    const double dTheta = 30 * std::exp(-((hpMean - 275) / 25) * ((hpMean - 275) / 25));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rC = 2 * std::sqrt(cpMean7 / (cpMean7 + pow25to7));
    const double lOffset = (lMean - 50) * (lMean - 50);
    const double sL = 1 + 0.015 * lOffset / std::sqrt(20 + lOffset);
    const double sC = 1 + 0.045 * cpMean;
    const double sH = 1 + 0.015 * cpMean * t;
    const double rT = -std::sin(radians(2 * dTheta)) * rC;

    const double l = dLp / sL;
    const double c = dCp / sC;
    const double h = dHp / sH;
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

ColorDifferenceResult difference(const platform::PlatformColor& self, const platform::PlatformColor& other,
                                 DeltaEFormula formula)
{
    double value = 0;
    switch (formula) {
    case DeltaEFormula::euclidean: {
        // Alpha is ignored; black against white gives sqrt(3 * 255 * 255), about 441.67, which is
        // classed far.
        const double dr = self.red * 255 - other.red * 255;
        const double dg = self.green * 255 - other.green * 255;
        const double db = self.blue * 255 - other.blue * 255;
        value = std::sqrt(dr * dr + dg * dg + db * db);
        break;
    }
    case DeltaEFormula::CIE76:
        value = cie76(lab(self), lab(other));
        break;
    case DeltaEFormula::CIE94:
        value = cie94(lab(self), lab(other));
        break;
    case DeltaEFormula::CIEDE2000:
        value = ciede2000(lab(self), lab(other));
        break;
    }
    return ColorDifferenceResult::classified(roundedToPlaces(value, 2));
}

} // namespace Hueprobe
