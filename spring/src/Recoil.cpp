/*
 * Steps a damped spring in closed form: generateParameters turns ω, ζ and a time step into four
 * coefficients that map offset and velocity to their new values, and update applies them around
 * the target, then snaps within the threshold. The coefficients are rebuilt on every update.
 */
#include "spring/Recoil.h"

#include "Hashing_p.h"

#include <cmath>

namespace {

// 2^-52 is the gap between 1.0 and the next double, and also the lowest angular frequency treated
// as moving.
constexpr double kEpsilon = 0x1p-52;
// Ratios within one epsilon of 1 take the critically damped formulas: the other two divide by
// √|ζ² − 1|, which is useless that close to 1.
constexpr double kOverDampedAbove = 1.0 + kEpsilon;
constexpr double kUnderDampedBelow = 1.0 - kEpsilon;

} // namespace

Recoil::Parameters Recoil::Configuration::generateParameters(double t) const
{
    const double omega = angularFrequency;
    const double zeta = dampingRatio;

    // Zero, negative or tiny frequencies return the identity step for any ratio, so position and
    // velocity stay unchanged.
    if (omega < kEpsilon)
        return {t, 1.0, 0.0, 0.0, 1.0};

    if (zeta > kOverDampedAbove) {
        const double za = -omega * zeta;
        const double zb = omega * std::sqrt(zeta * zeta - 1.0);
        const double z1 = za - zb;
        const double z2 = za + zb;
        const double e1 = std::exp(z1 * t);
        const double e2 = std::exp(z2 * t);
        // z1 and z2 are the two real decay rates, and k is 1 / (z2 − z1).
        const double k = 1.0 / (zb + zb);
        const double a1 = e1 * k;
        const double a2 = e2 * k;
        const double b1 = z1 * a1;
        const double b2 = z2 * a2;
        return {t, a1 * z2 - b2 + e2, a2 - a1, z2 * (e2 + (b1 - b2)), b2 - b1};
    }

    // Ratios below −1 also land here, where 1 − ζ² is negative and the square root yields NaN
    // coefficients.
    if (zeta < kUnderDampedBelow) {
        const double m = omega * zeta;
        const double alpha = omega * std::sqrt(1.0 - zeta * zeta);
        const double e = std::exp(-m * t);
        const double s = std::sin(alpha * t);
        const double c = std::cos(alpha * t);
        const double r = 1.0 / alpha;
        const double k = r * (m * e * s);
        return {t, e * c + k, r * (e * s), alpha * (-e * s) - m * k, e * c - k};
    }

    // Critical damping ignores ζ. With ω = 4 and t = 0.25: e = e⁻¹, tt = 0.25e and f = e, giving
    // posPos 2e, posVel 0.25e, velPos −4e and velVel 0.
    const double e = std::exp(-omega * t);
    const double tt = e * t;
    const double f = omega * tt;
    return {t, e + f, tt, f * -omega, e - f};
}

double Recoil::update(double deltaTime)
{
    // The spring settles toward zero offset, so the coefficients act on position minus target,
    // while the velocity is used as is.
    const double p = context.currentPos - context.targetPos;
    const double v = context.currentVel;
    const Parameters coef = config.generateParameters(deltaTime);
    context.currentPos = context.targetPos + (p * coef.posPosCoef + v * coef.posVelCoef);
    context.currentVel = p * coef.velPosCoef + v * coef.velVelCoef;
    // Snaps only strictly inside the threshold, so a threshold of 0 never snaps; the velocity
    // survives a snap unless stopWhenHitTarget is set.
    if (std::abs(context.currentPos - context.targetPos) < config.threshold) {
        context.currentPos = context.targetPos;
        if (config.stopWhenHitTarget)
            context.currentVel = 0;
        return context.targetPos;
    }
    return context.currentPos;
}

// Each double passes through hashDouble, so +0 and −0 hash alike, matching double comparison,
// where they are equal.
std::size_t std::hash<Recoil::Parameters>::operator()(const Recoil::Parameters& parameters) const noexcept
{
    std::size_t seed = 0;
    spring_detail::hashDouble(seed, parameters.deltaTime);
    spring_detail::hashDouble(seed, parameters.posPosCoef);
    spring_detail::hashDouble(seed, parameters.posVelCoef);
    spring_detail::hashDouble(seed, parameters.velPosCoef);
    spring_detail::hashDouble(seed, parameters.velVelCoef);
    return seed;
}

std::size_t std::hash<Recoil::Configuration>::operator()(const Recoil::Configuration& config) const noexcept
{
    std::size_t seed = 0;
    spring_detail::hashDouble(seed, config.angularFrequency);
    spring_detail::hashDouble(seed, config.dampingRatio);
    spring_detail::hashDouble(seed, config.threshold);
    spring_detail::hashCombine(seed, std::hash<bool>{}(config.stopWhenHitTarget));
    return seed;
}

std::size_t std::hash<Recoil::Context>::operator()(const Recoil::Context& context) const noexcept
{
    std::size_t seed = 0;
    spring_detail::hashDouble(seed, context.currentPos);
    spring_detail::hashDouble(seed, context.currentVel);
    spring_detail::hashDouble(seed, context.targetPos);
    return seed;
}

// Combines the configuration hash with the context hash, in that order.
std::size_t std::hash<Recoil>::operator()(const Recoil& recoil) const noexcept
{
    std::size_t seed = std::hash<Recoil::Configuration>{}(recoil.config);
    spring_detail::hashCombine(seed, std::hash<Recoil::Context>{}(recoil.context));
    return seed;
}
