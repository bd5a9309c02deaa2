#pragma once

#include "spring/Recoil.h"

#include <cstddef>
#include <functional>

// Two independent springs, one per axis, that share one configuration.
// A plain value, not synchronised; its owner guards it.
struct Recoil2D {
    struct Vec2D {
        double x = 0;
        double y = 0;

        friend bool operator==(const Vec2D&, const Vec2D&) = default;
    };

    Recoil x;
    Recoil y;

    Recoil2D() = default;
    // Both axes start with the same configuration and the same context.
    Recoil2D(const Recoil::Configuration& config, const Recoil::Context& context)
        : x{config, context}
        , y{config, context}
    {
    }

    // Steps x, then y, by the same time step; each axis snaps on its own.
    Vec2D update(double deltaTime);
    void setCurrent(Vec2D pos, Vec2D vel);
    void setTarget(Vec2D target);
    void setThreshold(double threshold);
    // Replaces both configurations; positions, velocities and targets stay.
    void setConfig(const Recoil::Configuration& config);

    friend bool operator==(const Recoil2D&, const Recoil2D&) = default;
};

template <>
struct std::hash<Recoil2D::Vec2D> {
    std::size_t operator()(const Recoil2D::Vec2D& vec) const noexcept;
};

template <>
struct std::hash<Recoil2D> {
    std::size_t operator()(const Recoil2D& recoil) const noexcept;
};
