#pragma once

#include "Hueprobe/ColorSpaces.h"

#include "platform/PlatformColor.h"

namespace Hueprobe {

enum class DeltaEFormula { euclidean, CIE76, CIE94, CIEDE2000 };

// How far apart two colours are: a class and the difference value (rounded to two places) it was
// chosen by. Results order by their values alone.
class ColorDifferenceResult {
public:
    enum class Kind { indentical, similar, close, near, different, far };

    ColorDifferenceResult(Kind kind, double value)
        : m_kind(kind)
        , m_value(value)
    {
    }

    // The class of a difference value: 0 identical; up to 1 similar; up to 2 close; up to 10 near;
    // up to 50 different; above 50 far (every bound inclusive).
    static ColorDifferenceResult classified(double value);

    Kind kind() const { return m_kind; }
    double value() const { return m_value; }

    friend bool operator==(const ColorDifferenceResult&, const ColorDifferenceResult&) = default;
    friend bool operator<(const ColorDifferenceResult& l, const ColorDifferenceResult& r) { return l.m_value < r.m_value; }
    friend bool operator>(const ColorDifferenceResult& l, const ColorDifferenceResult& r) { return r < l; }
    friend bool operator<=(const ColorDifferenceResult& l, const ColorDifferenceResult& r) { return !(r < l); }
    friend bool operator>=(const ColorDifferenceResult& l, const ColorDifferenceResult& r) { return !(l < r); }

private:
    Kind m_kind;
    double m_value;
};

// The difference of other from self (self is the reference colour of CIE94 and CIEDE2000).
// Euclidean works on the components times 255, the others on the package's L*a*b*.
// Callable from any thread.
ColorDifferenceResult difference(const platform::PlatformColor& self, const platform::PlatformColor& other,
                                 DeltaEFormula formula);

// The unrounded difference values of two L*a*b* colours.
double cie76(const Lab& self, const Lab& other);
double cie94(const Lab& reference, const Lab& sample);
double ciede2000(const Lab& reference, const Lab& sample);

} // namespace Hueprobe
