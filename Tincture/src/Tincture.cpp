/*
 * Gives Space its text form and lookup, and implements the colour getters and the two hashes. Each
 * getter asks ColorConversion::convert for the colour in the named space and copies out three or
 * four of its four elements. The opacity-bearing variants of one space return identical numbers
 * and differ only in field names. Space hashes through its raw string, and the colour hash folds
 * that in after its four elements.
 */
#include "Tincture/Tincture.h"

#include "Hashing_p.h"
#include "Tincture/ColorConversion.h"

#include <string>

namespace {

// Indexed by the enum value, so this order must stay rgb, lch, lab, xyz; reordering either side
// would give spaces the wrong names and break fromRawValue and the coded form.
constexpr std::array<std::string_view, 4> kRawValues{"rgb", "lch", "lab", "xyz"};

} // namespace

std::string_view Tincture::Space::rawValue() const
{
    return kRawValues[static_cast<std::size_t>(m_value)];
}

std::optional<Tincture::Space> Tincture::Space::fromRawValue(std::string_view raw)
{
    // A linear scan over the four cases comparing with ==, so "RGB" or " rgb" yields none.
    for (Space space : allCases()) {
        if (space.rawValue() == raw)
            return space;
    }
    return std::nullopt;
}

const std::array<Tincture::Space, 4>& Tincture::Space::allCases()
{
    static constexpr std::array<Space, 4> kAll{rgb, lch, lab, xyz};
    return kAll;
}

// For the colour's own space the chain is the single identity step, so the result is a plain copy
// of *this.
Tincture Tincture::color(Space target) const
{
    return ColorConversion::convert(*this, target);
}

Tincture::RGB Tincture::rgb() const
{
    // The conversion result is kept whole and only the components are copied out; the opacity is
    // simply dropped by the three-field getters.
    const auto c = color(Space::rgb).v;
    return {c[0], c[1], c[2]};
}

Tincture::RGBA Tincture::rgba() const
{
    const auto c = color(Space::rgb).v;
    return {c[0], c[1], c[2], c[3]};
}

Tincture::RGBO Tincture::rgbo() const
{
    const auto c = color(Space::rgb).v;
    return {c[0], c[1], c[2], c[3]};
}

Tincture::LAB Tincture::lab() const
{
    const auto c = color(Space::lab).v;
    return {c[0], c[1], c[2]};
}

Tincture::LABO Tincture::labo() const
{
    const auto c = color(Space::lab).v;
    return {c[0], c[1], c[2], c[3]};
}

Tincture::LCH Tincture::lch() const
{
    const auto c = color(Space::lch).v;
    return {c[0], c[1], c[2]};
}

Tincture::LCHA Tincture::lcha() const
{
    const auto c = color(Space::lch).v;
    return {c[0], c[1], c[2], c[3]};
}

Tincture::LCHO Tincture::lcho() const
{
    const auto c = color(Space::lch).v;
    return {c[0], c[1], c[2], c[3]};
}

Tincture::XYZ Tincture::xyz() const
{
    const auto c = color(Space::xyz).v;
    return {c[0], c[1], c[2]};
}

Tincture::XYZA Tincture::xyza() const
{
    const auto c = color(Space::xyz).v;
    return {c[0], c[1], c[2], c[3]};
}

Tincture::XYZO Tincture::xyzo() const
{
    const auto c = color(Space::xyz).v;
    return {c[0], c[1], c[2], c[3]};
}

std::size_t std::hash<Tincture::Space>::operator()(Tincture::Space space) const noexcept
{
    // Hashes the text rather than the integer, so a Space hashes the same as its raw value would.
    return std::hash<std::string_view>{}(space.rawValue());
}

std::size_t std::hash<Tincture>::operator()(const Tincture& color) const noexcept
{
    std::size_t seed = 0;
    // All four elements go in, opacity included, so colours differing only in opacity usually hash
    // apart.
    for (double element : color.v)
        tincture_detail::hashCombine(seed, tincture_detail::hashDouble(element));
    tincture_detail::hashCombine(seed, std::hash<Tincture::Space>{}(color.space));
    return seed;
}
