#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// One frame's parameters for the gradient kernel, laid out byte for byte like the record the
// kernel reads: little-endian single-precision floats, fields back to back, 208 bytes.
// Colours are L*, a*, b* and opacity; points are fractions of the view, (0, 0) top-left.
struct Uniforms {
    struct Float2 {
        float x;
        float y;
    };
    struct Float4 {
        float x;
        float y;
        float z;
        float w;
    };

    // Number of stop slots in the record.
    static constexpr int COLOR_SLOT = 8;

    std::int32_t pointCount;
    float bias;
    float power;
    float noise;
    Float2 point0, point1, point2, point3, point4, point5, point6, point7;
    Float4 color0, color1, color2, color3, color4, color5, color6, color7;

    // Slot access by index, 0 <= i < COLOR_SLOT.
    const Float2& point(int i) const { return this->*kPointSlots[i]; }
    const Float4& color(int i) const { return this->*kColorSlots[i]; }
    Float2& point(int i) { return this->*kPointSlots[i]; }
    Float4& color(int i) { return this->*kColorSlots[i]; }

    // The number of slots the kernel reads: pointCount limited to the record's slots,
    // a negative count read as none.
    int usedSlots() const
    {
        return pointCount < 0 ? 0 : (pointCount > COLOR_SLOT ? COLOR_SLOT : static_cast<int>(pointCount));
    }

private:
    static constexpr Float2 Uniforms::*kPointSlots[COLOR_SLOT] = {
        &Uniforms::point0, &Uniforms::point1, &Uniforms::point2, &Uniforms::point3,
        &Uniforms::point4, &Uniforms::point5, &Uniforms::point6, &Uniforms::point7};
    static constexpr Float4 Uniforms::*kColorSlots[COLOR_SLOT] = {
        &Uniforms::color0, &Uniforms::color1, &Uniforms::color2, &Uniforms::color3,
        &Uniforms::color4, &Uniforms::color5, &Uniforms::color6, &Uniforms::color7};
};

static_assert(std::endian::native == std::endian::little, "the record is little-endian");
static_assert(sizeof(float) == 4);
static_assert(sizeof(Uniforms) == 208);
static_assert(offsetof(Uniforms, pointCount) == 0);
static_assert(offsetof(Uniforms, bias) == 4);
static_assert(offsetof(Uniforms, power) == 8);
static_assert(offsetof(Uniforms, noise) == 12);
static_assert(offsetof(Uniforms, point0) == 16);
static_assert(offsetof(Uniforms, point1) == 24);
static_assert(offsetof(Uniforms, point2) == 32);
static_assert(offsetof(Uniforms, point3) == 40);
static_assert(offsetof(Uniforms, point4) == 48);
static_assert(offsetof(Uniforms, point5) == 56);
static_assert(offsetof(Uniforms, point6) == 64);
static_assert(offsetof(Uniforms, point7) == 72);
static_assert(offsetof(Uniforms, color0) == 80);
static_assert(offsetof(Uniforms, color1) == 96);
static_assert(offsetof(Uniforms, color2) == 112);
static_assert(offsetof(Uniforms, color3) == 128);
static_assert(offsetof(Uniforms, color4) == 144);
static_assert(offsetof(Uniforms, color5) == 160);
static_assert(offsetof(Uniforms, color6) == 176);
static_assert(offsetof(Uniforms, color7) == 192);
