#pragma once

#include <cstddef>
#include <functional>

// One damped spring on a number line, stepped in closed form: a step is exact for any time step,
// so the spring stays stable however irregular the frame times are.
// A plain value, not synchronised; its owner guards it. Steps allocate nothing.
struct Recoil {
    // The coefficients of one step of length deltaTime, applied to the offset from the target and
    // the velocity.
    struct Parameters {
        double deltaTime = 0;
        double posPosCoef = 1;
        double posVelCoef = 0;
        double velPosCoef = 0;
        double velVelCoef = 1;

        friend bool operator==(const Parameters&, const Parameters&) = default;
    };

    struct Configuration {
        static constexpr double defaultAngularFrequency = 4.0;
        static constexpr double defaultDampingRatio = 1.0;

        double angularFrequency = defaultAngularFrequency; // ω, radians per second
        double dampingRatio = defaultDampingRatio;         // ζ: 1 critical, below oscillates, above creeps
        double threshold = 0;                              // a step ending closer than this snaps onto the target
        bool stopWhenHitTarget = false;                    // whether a snap also zeroes the velocity

        Parameters generateParameters(double deltaTime) const;

        friend bool operator==(const Configuration&, const Configuration&) = default;
    };

    struct Context {
        double currentPos = 0;
        double currentVel = 0; // per second
        double targetPos = 0;

        friend bool operator==(const Context&, const Context&) = default;
    };

    Configuration config;
    Context context;

    double value() const { return context.currentPos; }

    // Advances by deltaTime seconds and returns the new position (the target after a snap).
    double update(double deltaTime);
    void setCurrent(double pos, double vel)
    {
        context.currentPos = pos;
        context.currentVel = vel;
    }
    void setTarget(double target) { context.targetPos = target; }
    void setThreshold(double threshold) { config.threshold = threshold; }

    friend bool operator==(const Recoil&, const Recoil&) = default;
};

template <>
struct std::hash<Recoil::Parameters> {
    std::size_t operator()(const Recoil::Parameters& parameters) const noexcept;
};

template <>
struct std::hash<Recoil::Configuration> {
    std::size_t operator()(const Recoil::Configuration& config) const noexcept;
};

template <>
struct std::hash<Recoil::Context> {
    std::size_t operator()(const Recoil::Context& context) const noexcept;
};

template <>
struct std::hash<Recoil> {
    std::size_t operator()(const Recoil& recoil) const noexcept;
};
