/*
 * Drives the animated gradient. A fixed set of speckles, each with a colour cross-fade spring and
 * a 2D drift spring, is stepped on each update and turned into colour stops for the base
 * MulticolorGradientCore. vsync asks the frame limiter, pending fades, speed and the modified flag
 * whether to draw, then updates and renders, while layoutSublayers always does both.
 * m_specklesAccessLock serialises speckle access and m_updateLock serialises whole updates. Every
 * speckle change or input write sets the modified flag and re-stamps the time that cappedDeltaTime
 * measures from.
 */
#include "AnimatedMulticolorGradientCore_p.h"

#include <platform/MediaTime.h>
#include <platform/Random.h>

#include <algorithm>
#include <cmath>

namespace {

// Once a speckle is this close to its target on either axis (unit-square coordinates), it receives
// a new random target.
constexpr double kRetargetDistance = 0.125;
constexpr double kDefaultFramesPerSecond = 60;

const Tincture kTransparentBlack{{0, 0, 0, 0}, Tincture::Space::lab};

// Built once per process and copied into each speckle.
const Recoil2D& driftTemplate()
{
    // The context passed here is all zeros; place() later sets each speckle's real position and
    // target.
    static const Recoil2D drift(AnimatedMulticolorGradientView::driftConfiguration(), Recoil::Context{0, 0, 0});
    return drift;
}

} // namespace

// All kSpeckleCount speckles start disabled and transparent with the fade finished (progress 1),
// so nothing is drawn until setColors enables some of them.
AnimatedMulticolorGradientCore::AnimatedMulticolorGradientCore()
    : m_speckles(AnimatedMulticolorGradientView::kSpeckleCount, Speckle(false, kTransparentBlack, kTransparentBlack, 1.0, driftTemplate()))
{
}

void AnimatedMulticolorGradientCore::setRenderInputWasModified(bool modified)
{
    m_renderInputWasModified.store(modified);
    m_lastRenderParametersUpdate.store(obtainCurrentTimestamp());
}

std::vector<AnimatedMulticolorGradientCore::Speckle> AnimatedMulticolorGradientCore::speckles() const
{
    std::lock_guard guard(m_specklesAccessLock);
    // Returns a copy, so the caller can read it without holding the lock.
    return m_speckles;
}

void AnimatedMulticolorGradientCore::alteringSpeckles(const std::function<void(std::vector<Speckle>&)>& change)
{
    std::lock_guard guard(m_specklesAccessLock);
    change(m_speckles);
    // The flag is set while the lock is still held.
    setRenderInputWasModified(true);
}

void AnimatedMulticolorGradientCore::alteringSpeckleByIteratingValues(const std::function<void(Speckle&, int)>& change)
{
    std::lock_guard guard(m_specklesAccessLock);
    const int count = int(m_speckles.size());
    for (int i = 0; i < count; ++i) {
        change(m_speckles[std::size_t(i)], i);
        // Stamps once per speckle, so the recorded time ends at the last speckle's change.
        setRenderInputWasModified(true);
    }
}

Recoil2D::Vec2D AnimatedMulticolorGradientCore::randomPoint()
{
    const double x = platform::RandomSource::uniformReal(0, 1);
    const double y = platform::RandomSource::uniformReal(0, 1);
    return {x, y};
}

void AnimatedMulticolorGradientCore::place(Speckle& speckle)
{
    const Recoil2D::Vec2D point = randomPoint();
    speckle.transitionProgress.setTarget(1.0);
    // The point becomes the current position with zero velocity.
    speckle.position.setCurrent(point, {0, 0});
    // The target equals the start, so the first update draws a new one at once.
    speckle.position.setTarget(point);
}

void AnimatedMulticolorGradientCore::initializeRenderParameters()
{
    alteringSpeckleByIteratingValues([](Speckle& speckle, int) { place(speckle); });
}

void AnimatedMulticolorGradientCore::setColors(const std::vector<Tincture>& colors, bool animated, bool repeats)
{
    std::vector<Tincture> lab;
    lab.reserve(std::max<std::size_t>(colors.size(), 1));
    for (const Tincture& color : colors)
        lab.push_back(color.color(Tincture::Space::lab));
    // With no colours, a single transparent-black stop keeps n non-zero for the modulo below.
    if (lab.empty())
        lab.push_back(kTransparentBlack);
    const std::size_t n = lab.size();
    // With repeats, colours cycle over every speckle (three colours give a, b, c, a, b, c, ...).
    // Without it, only the first min(n, kSpeckleCount) speckles are enabled, and any colours
    // beyond kSpeckleCount are dropped.
    const std::size_t count = repeats ? std::size_t(AnimatedMulticolorGradientView::kSpeckleCount)
                                      : std::min<std::size_t>(n, AnimatedMulticolorGradientView::kSpeckleCount);

    alteringSpeckleByIteratingValues([&](Speckle& speckle, int index) {
        const std::size_t i = std::size_t(index);
        if (i >= count) {
            speckle.enabled = false;
            return;
        }
        speckle.enabled = true;
        const Tincture& color = lab[i % n];
        // The comparison is made in lab, because every colour was converted above.
        if (speckle.targetColor == color)
            return; // a running fade towards it goes on undisturbed
        if (animated) {
            // From the colour shown now, so the drawn colour does not jump.
            speckle.previousColor = speckle.color();
            speckle.targetColor = color;
            speckle.transitionProgress.setCurrent(0, 0);
        } else {
            speckle.previousColor = color;
            speckle.targetColor = color;
            // At progress 1, color() returns targetColor at once.
            speckle.transitionProgress.setCurrent(1, 0);
        }
    });
}

double AnimatedMulticolorGradientCore::obtainCurrentTimestamp() const
{
    return platform::mediaTime();
}

bool AnimatedMulticolorGradientCore::frameLimiterShouldScheduleNextFrame() const
{
    const int limit = frameLimit();
    // A limit below 1 means no limit.
    if (limit < 1)
        return true;
    // Half a frame interval of the limit since the last render lets the next tick through.
    const double frames = double(limit);
    // This reduces to elapsed >= 1 / (2 * limit): at limit 60, 1/60 - 1/120 ≈ 8.3 ms must have
    // passed since the last render.
    return 1.0 / frames - 1.0 / (2.0 * frames) <= obtainCurrentTimestamp() - lastRenderExecution();
}

bool AnimatedMulticolorGradientCore::isColorTransitionCompleted() const
{
    std::lock_guard guard(m_specklesAccessLock);
    // Disabled speckles never hold up completion.
    return std::all_of(m_speckles.begin(), m_speckles.end(),
                       [](const Speckle& speckle) { return !speckle.enabled || speckle.isTransitionCompleted(); });
}

bool AnimatedMulticolorGradientCore::shouldRenderNextFrameWithinSynchornization() const
{
    // The limiter is checked first, so a throttled tick never takes the speckle lock.
    if (!frameLimiterShouldScheduleNextFrame())
        return false;
    if (!isColorTransitionCompleted())
        return true;
    // A positive speed keeps drawing, because drift never settles.
    if (speed() > 0)
        return true;
    // Otherwise, only a changed input needs a frame.
    return renderInputWasModified();
}

double AnimatedMulticolorGradientCore::cappedDeltaTime() const
{
    const double elapsed = obtainCurrentTimestamp() - lastRenderParametersUpdate();
    const int limit = frameLimit();
    // The step is capped at one frame: at limit 30 it is at most 1/30 s (about 33 ms), and with no
    // limit at most 1/60 s, so after a pause the springs advance one frame, not the whole gap.
    const double frame = 1.0 / (limit >= 1 ? double(limit) : kDefaultFramesPerSecond);
    return frame < elapsed ? frame : elapsed;
}

void AnimatedMulticolorGradientCore::updateRenderParameters(double deltaTime)
{
    // Held across both speckle passes and setParameters, so a layout and a tick cannot mix their
    // stop lists.
    std::lock_guard update(m_updateLock);
    // Drift runs at half the speed-scaled time: speed 1 over 1/60 s advances the position springs
    // by 1/120.
    const double moveDelta = speed() * deltaTime * 0.5;
    const double fadeDelta = transitionSpeed() * deltaTime;

    alteringSpeckleByIteratingValues([&](Speckle& speckle, int) {
        // Fades that have already reached 1 are not stepped.
        if (speckle.transitionProgress.context.currentPos < 1.0)
            speckle.transitionProgress.update(fadeDelta);
        // At speed 0 the drift springs stay frozen.
        if (moveDelta > 0)
            speckle.position.update(moveDelta);
        // One close axis is enough; the drift spring overshoots, so it never settles.
        const Recoil& x = speckle.position.x;
        const Recoil& y = speckle.position.y;
        if (std::abs(x.context.currentPos - x.context.targetPos) < kRetargetDistance
            || std::abs(y.context.currentPos - y.context.targetPos) < kRetargetDistance)
            speckle.position.setTarget(randomPoint());
    });

    std::vector<Parameters::ColorStop> stops;
    // The second pass collects stops from enabled speckles only, in speckle order;
    // alteringSpeckles sets the modified flag, which the call below clears.
    alteringSpeckles([&](std::vector<Speckle>& speckles) {
        stops.reserve(speckles.size());
        for (const Speckle& speckle : speckles) {
            if (speckle.enabled)
                stops.push_back({speckle.color(), {speckle.position.x.context.currentPos, speckle.position.y.context.currentPos}});
        }
    });

    setParameters(Parameters{std::move(stops), bias(), 4.0, noise()});
    // Cleared last, after both passes have set it, so an idle view stops asking for frames.
    setRenderInputWasModified(false);
}

void AnimatedMulticolorGradientCore::render()
{
    MulticolorGradientCore::render();
    // The frame limiter measures from this stamp, taken after the base render returns.
    m_lastRenderExecution.store(obtainCurrentTimestamp());
}

bool AnimatedMulticolorGradientCore::isAnimating(bool getsTicks) const
{
    // The conditions first: a tick marks itself drawing before its update clears them.
    // A stopped view draws nothing on its ticks.
    const bool moving = getsTicks && renderExecutionStatus() == RenderExecutionStatus::normal
        && (!isColorTransitionCompleted() || speed() > 0 || renderInputWasModified());
    return moving || m_tickDrawing.load();
}

void AnimatedMulticolorGradientCore::vsync()
{
    if (!shouldRenderNextFrameWithinSynchornization())
        return; // nothing moves on this tick
    // Set before the update, so isAnimating stays true while the update clears what let this tick
    // through; lowered once renderIfNeeded returns.
    m_tickDrawing.store(true);
    updateRenderParameters(cappedDeltaTime());
    renderIfNeeded();
    m_tickDrawing.store(false);
}

void AnimatedMulticolorGradientCore::layoutSublayers()
{
    MulticolorGradientCore::layoutSublayers();
    // Layout updates and renders without consulting the limiter, so a resized view redraws at
    // once.
    updateRenderParameters(cappedDeltaTime());
    renderIfNeeded();
}
