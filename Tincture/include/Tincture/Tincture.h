#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

// A colour as three components and an opacity, tagged with the space the components are in.
// Nothing is clamped: out-of-gamut and non-finite components pass through every conversion.
// A plain value; every operation may be called from any thread.
struct Tincture {
    // The four colour spaces. The order of the cases is the order of allCases() and the order in
    // which the conversion search visits them.
    class Space {
    public:
        enum Value : int { rgb, lch, lab, xyz };

        constexpr Space() = default;
        constexpr Space(Value value) : m_value(value) {}

        constexpr Value value() const { return m_value; }
        // "rgb", "lch", "lab" or "xyz".
        std::string_view rawValue() const;
        // Exact, case-sensitive match of one of the four raw values; none for any other text.
        static std::optional<Space> fromRawValue(std::string_view raw);
        static const std::array<Space, 4>& allCases();

        friend constexpr bool operator==(Space, Space) = default;

    private:
        Value m_value = rgb;
    };

    // Components per space: rgb (r, g, b) gamma-encoded 0..255; lch (L*, C*, hue in (0, 360]);
    // lab (L*, a*, b*); xyz (X, Y, Z) with the D65 white at (95.047, 100, 108.883).
    // Element 3 is the opacity, 0..1 in every space and never scaled.
    std::array<double, 4> v{};
    Space space{};

    static std::optional<Space> spaceFromRawValue(std::string_view raw) { return Space::fromRawValue(raw); }

    double opacity() const { return v[3]; }
    // This colour converted to space; a colour already in space comes back unchanged.
    Tincture color(Space target) const;

    struct RGB { double r, g, b; };
    struct RGBA { double r, g, b, a; };
    struct RGBO { double r, g, b, o; };
    struct LAB { double l, a, b; };
    struct LABO { double l, a, b, o; };
    struct LCH { double l, c, h; };
    struct LCHA { double l, c, h, a; };
    struct LCHO { double l, c, h, o; };
    struct XYZ { double x, y, z; };
    struct XYZA { double x, y, z, a; };
    struct XYZO { double x, y, z, o; };

    // Each converts to the named space first. There is deliberately no lab getter with an
    // opacity labelled a (it would clash with a*).
    RGB rgb() const;
    RGBA rgba() const;
    RGBO rgbo() const;
    LAB lab() const;
    LABO labo() const;
    LCH lch() const;
    LCHA lcha() const;
    LCHO lcho() const;
    XYZ xyz() const;
    XYZA xyza() const;
    XYZO xyzo() const;

    // Exact per element (so +0 equals -0 and NaN equals nothing), and the same space.
    friend bool operator==(const Tincture&, const Tincture&) = default;
};

template <>
struct std::hash<Tincture::Space> {
    std::size_t operator()(Tincture::Space space) const noexcept;
};

// The four elements in order (+0 and -0 alike), then the space's raw value.
template <>
struct std::hash<Tincture> {
    std::size_t operator()(const Tincture& color) const noexcept;
};
