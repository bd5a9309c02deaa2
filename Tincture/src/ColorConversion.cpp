#include "Tincture/ColorConversion.h"

#include "Hashing_p.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using Step = Tincture (*)(const Tincture&);
using Space = Tincture::Space;

constexpr std::size_t kSpaceCount = 4;

std::size_t index(Space space)
{
    return static_cast<std::size_t>(space.value());
}

Tincture identity(const Tincture& color)
{
    return color;
}

// Every table is indexed [from][to]; an empty slot (null step, empty chain) means "no entry".
using StepTable = std::array<std::array<Step, kSpaceCount>, kSpaceCount>;
using PathTable = std::array<std::array<std::vector<Step>, kSpaceCount>, kSpaceCount>;

StepTable directConversions()
{
    StepTable table{};
    auto bind = [&table](Space from, Space to, Step step) { table[index(from)][index(to)] = step; };
    bind(Space::lch, Space::lab, &ColorConversion::convert_from_lch_to_lab);
    bind(Space::lab, Space::xyz, &ColorConversion::convert_from_lab_to_xyz);
    bind(Space::xyz, Space::rgb, &ColorConversion::convert_from_xyz_to_rgb);
    bind(Space::rgb, Space::xyz, &ColorConversion::convert_from_rgb_to_xyz);
    bind(Space::xyz, Space::lab, &ColorConversion::convert_from_xyz_to_lab);
    bind(Space::lab, Space::lch, &ColorConversion::convert_from_lab_to_lch);
    return table;
}

// Depth-first from every seed step; a chain replaces the stored one only when strictly shorter,
// so among chains of equal length the first one found (in case order) wins.
void search(const StepTable& steps, PathTable& paths, Space from, Space to, const std::vector<Step>& chain)
{
    std::vector<Step>& stored = paths[index(from)][index(to)];
    if (!stored.empty() && stored.size() <= chain.size())
        return;
    stored = chain;
    for (Space next : Space::allCases()) {
        if (Step step = steps[index(to)][index(next)]) {
            std::vector<Step> longer = chain;
            longer.push_back(step);
            search(steps, paths, from, next, longer);
        }
    }
}

PathTable buildConversionPaths()
{
    StepTable steps = directConversions();
    for (Space space : Space::allCases())
        steps[index(space)][index(space)] = &identity;

    PathTable paths;
    for (Space from : Space::allCases()) {
        for (Space to : Space::allCases()) {
            if (Step step = steps[index(from)][index(to)])
                search(steps, paths, from, to, {step});
        }
    }
    return paths;
}

// Built once per process by the thread-safe initialisation of a function-local static; read-only
// afterwards, so any thread may read it without a lock. Never destroyed: a frame still rendering
// on a worker while the process exits may convert after static destructors have run.
const PathTable& conversionPaths()
{
    static const PathTable* const kPaths = new PathTable(buildConversionPaths());
    return *kPaths;
}

double linearise(double channel)
{
    double c = channel / 255.0;
    c = c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
    return c * 100.0;
}

double gammaEncode(double channel)
{
    const double c = channel > 0.0031308 ? 1.055 * std::pow(channel, 0.41666667) - 0.055 : 12.92 * channel;
    return c * 255.0;
}

double labF(double t)
{
    return t > 0.008856 ? std::pow(t, 0.333333333) : 7.787 * t + 0.137931034;
}

double labG(double t)
{
    const double cube = t * t * t;
    return cube > 0.008856 ? cube : (t - 0.137931034) / 7.787;
}

} // namespace

Tincture ColorConversion::convert(const Tincture& color, Tincture::Space target)
{
    const std::vector<Step>& chain = conversionPaths()[index(color.space)][index(target)];
    if (chain.empty())
        std::abort(); // unreachable with the six direct conversions: every pair has a chain
    Tincture result = color;
    for (Step step : chain)
        result = step(result);
    return result;
}

void ColorConversion::initialize()
{
    conversionPaths();
}

Tincture ColorConversion::convert_from_rgb_to_xyz(const Tincture& color)
{
    const double r = linearise(color.v[0]);
    const double g = linearise(color.v[1]);
    const double b = linearise(color.v[2]);
    return {{0.4124 * r + 0.3576 * g + 0.1805 * b,
             0.2126 * r + 0.7152 * g + 0.0722 * b,
             0.0193 * r + 0.1192 * g + 0.9505 * b,
             color.v[3]},
            Space::xyz};
}

Tincture ColorConversion::convert_from_xyz_to_rgb(const Tincture& color)
{
    const double x = color.v[0] / 100.0;
    const double y = color.v[1] / 100.0;
    const double z = color.v[2] / 100.0;
    return {{gammaEncode(3.2406 * x - 1.5372 * y - 0.4986 * z),
             gammaEncode(-0.9689 * x + 1.8758 * y + 0.0415 * z),
             gammaEncode(0.0557 * x - 0.2040 * y + 1.0570 * z),
             color.v[3]},
            Space::rgb};
}

Tincture ColorConversion::convert_from_xyz_to_lab(const Tincture& color)
{
    const double fx = labF(color.v[0] / 95.047);
    const double fy = labF(color.v[1] / 100.0);
    const double fz = labF(color.v[2] / 108.883);
    return {{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz), color.v[3]}, Space::lab};
}

Tincture ColorConversion::convert_from_lab_to_xyz(const Tincture& color)
{
    const double fy = (color.v[0] + 16.0) / 116.0;
    const double fx = color.v[1] / 500.0 + fy;
    const double fz = fy - color.v[2] / 200.0;
    return {{95.047 * labG(fx), 100.0 * labG(fy), 108.883 * labG(fz), color.v[3]}, Space::xyz};
}

Tincture ColorConversion::convert_from_lab_to_lch(const Tincture& color)
{
    constexpr double kPi = 3.141592653589793;
    const double a = color.v[1];
    const double b = color.v[2];
    const double h = std::atan2(b, a);
    // Hue lies in (0, 360]: an angle of zero, every grey included, is 360.
    const double hue = h > 0 ? h / kPi * 180.0 : std::abs(h) / -kPi * 180.0 + 360.0;
    return {{color.v[0], std::sqrt(a * a + b * b), hue, color.v[3]}, Space::lch};
}

Tincture ColorConversion::convert_from_lch_to_lab(const Tincture& color)
{
    // The truncated degree-to-radian constant is part of the colour values, not a slip.
    const double t = color.v[2] * 0.01745329251;
    const double chroma = color.v[1];
    return {{color.v[0], chroma * std::cos(t), chroma * std::sin(t), color.v[3]}, Space::lab};
}

std::size_t std::hash<ColorConversion::SpaceTuple>::operator()(const ColorConversion::SpaceTuple& tuple) const noexcept
{
    std::size_t seed = 0;
    tincture_detail::hashCombine(seed, std::hash<Tincture::Space>{}(tuple.from));
    tincture_detail::hashCombine(seed, std::hash<Tincture::Space>{}(tuple.to));
    return seed;
}
