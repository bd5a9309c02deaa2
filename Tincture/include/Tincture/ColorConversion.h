#pragma once

#include "Tincture/Tincture.h"

#include <cstddef>
#include <functional>

// Conversions between the four spaces. A conversion follows the shortest chain of the six direct
// conversions; the chains are searched once per process, on first use, and then only read, so
// every function here may be called from any thread.
struct ColorConversion {
    ColorConversion() = delete;

    // The key of the conversion tables.
    struct SpaceTuple {
        Tincture::Space from;
        Tincture::Space to;

        friend bool operator==(const SpaceTuple&, const SpaceTuple&) = default;
    };

    // Returns color expressed in target; converting to the colour's own space returns it unchanged.
    static Tincture convert(const Tincture& color, Tincture::Space target);
    // Builds the chain table now unless it is built already. Optional: convert() builds it too.
    static void initialize();

    // The direct conversions. Each trusts the caller to hand in a colour of its source space and
    // copies the opacity unchanged.
    static Tincture convert_from_lab_to_lch(const Tincture& color);
    static Tincture convert_from_lab_to_xyz(const Tincture& color);
    static Tincture convert_from_lch_to_lab(const Tincture& color);
    static Tincture convert_from_rgb_to_xyz(const Tincture& color);
    static Tincture convert_from_xyz_to_lab(const Tincture& color);
    static Tincture convert_from_xyz_to_rgb(const Tincture& color);
};

template <>
struct std::hash<ColorConversion::SpaceTuple> {
    std::size_t operator()(const ColorConversion::SpaceTuple& tuple) const noexcept;
};
