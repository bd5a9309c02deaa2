/*
 * Forwards each call to the two per-axis springs, x first, and returns or hashes them as a pair.
 */
#include "spring/Recoil2D.h"

#include "Hashing_p.h"

Recoil2D::Vec2D Recoil2D::update(double deltaTime)
{
    const double nx = x.update(deltaTime);
    const double ny = y.update(deltaTime);
    return {nx, ny};
}

void Recoil2D::setCurrent(Vec2D pos, Vec2D vel)
{
    x.setCurrent(pos.x, vel.x);
    y.setCurrent(pos.y, vel.y);
}

void Recoil2D::setTarget(Vec2D target)
{
    x.setTarget(target.x);
    y.setTarget(target.y);
}

void Recoil2D::setThreshold(double threshold)
{
    x.setThreshold(threshold);
    y.setThreshold(threshold);
}

// Copies the whole configuration, threshold and stop flag included, so a setThreshold must come
// after it to take effect.
void Recoil2D::setConfig(const Recoil::Configuration& config)
{
    x.config = config;
    y.config = config;
}

std::size_t std::hash<Recoil2D::Vec2D>::operator()(const Recoil2D::Vec2D& vec) const noexcept
{
    std::size_t seed = 0;
    spring_detail::hashDouble(seed, vec.x);
    spring_detail::hashDouble(seed, vec.y);
    return seed;
}

// The x hash seeds and the y hash is mixed in, so swapping the axes usually changes the result.
std::size_t std::hash<Recoil2D>::operator()(const Recoil2D& recoil) const noexcept
{
    std::size_t seed = std::hash<Recoil>{}(recoil.x);
    spring_detail::hashCombine(seed, std::hash<Recoil>{}(recoil.y));
    return seed;
}
