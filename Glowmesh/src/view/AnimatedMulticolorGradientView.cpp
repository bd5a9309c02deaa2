#include "Glowmesh/AnimatedMulticolorGradientView.h"

#include "AnimatedMulticolorGradientCore_p.h"
#include "Glowmesh/Lerpable.h"
#include "Glowmesh/TinctureBridge.h"
#include "Glowmesh/VivraColors.h"
#include "Glowmesh/VivraPreset.h"

#include <platform/MediaTime.h>
#include <platform/Random.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr double kRetargetDistance = 0.125;
constexpr double kDefaultFramesPerSecond = 60;

const Tincture kTransparentBlack{{0, 0, 0, 0}, Tincture::Space::lab};

Recoil crossFadeSpring(double progress)
{
    return Recoil{AnimatedMulticolorGradientView::crossFadeConfiguration(), {progress, 0, progress}};
}

// Built once per process and copied into each speckle.
const Recoil2D& driftTemplate()
{
    static const Recoil2D drift(AnimatedMulticolorGradientView::driftConfiguration(), Recoil::Context{0, 0, 0});
    return drift;
}

} // namespace

// ---- Speckle

AnimatedMulticolorGradientView::Speckle::Speckle(bool enabled, Tincture targetColor, Tincture previousColor,
                                                 double transitionProgress, Recoil2D position)
    : enabled(enabled)
    , targetColor(targetColor)
    , previousColor(previousColor)
    , transitionProgress(crossFadeSpring(transitionProgress))
    , position(position)
{
}

Tincture AnimatedMulticolorGradientView::Speckle::color() const
{
    return lerp(previousColor, targetColor, transitionProgress.context.currentPos);
}

Recoil::Configuration AnimatedMulticolorGradientView::crossFadeConfiguration()
{
    return {0.5, 1.0, 0.0001, false};
}

Recoil::Configuration AnimatedMulticolorGradientView::driftConfiguration()
{
    return {1.5, 0.2, 0.0001, true};
}

// ---- the core: shared by the main thread and the frame clock's queue

AnimatedMulticolorGradientCore::AnimatedMulticolorGradientCore()
{
    Speckle speckle;
    speckle.enabled = false;
    speckle.targetColor = kTransparentBlack;
    speckle.previousColor = kTransparentBlack;
    speckle.transitionProgress = crossFadeSpring(1.0);
    speckle.position = driftTemplate();
    m_speckles.assign(AnimatedMulticolorGradientView::kSpeckleCount, speckle);
}

void AnimatedMulticolorGradientCore::setRenderInputWasModified(bool modified)
{
    m_renderInputWasModified.store(modified);
    m_lastRenderParametersUpdate.store(obtainCurrentTimestamp());
}

std::vector<AnimatedMulticolorGradientCore::Speckle> AnimatedMulticolorGradientCore::speckles() const
{
    std::lock_guard guard(m_specklesAccessLock);
    return m_speckles;
}

void AnimatedMulticolorGradientCore::alteringSpeckles(const std::function<void(std::vector<Speckle>&)>& change)
{
    std::lock_guard guard(m_specklesAccessLock);
    change(m_speckles);
    setRenderInputWasModified(true);
}

void AnimatedMulticolorGradientCore::alteringSpeckleByIteratingValues(const std::function<void(Speckle&, int)>& change)
{
    std::lock_guard guard(m_specklesAccessLock);
    const int count = int(m_speckles.size());
    for (int i = 0; i < count; ++i) {
        change(m_speckles[std::size_t(i)], i);
        setRenderInputWasModified(true);
    }
}

Recoil2D::Vec2D AnimatedMulticolorGradientCore::randomPoint()
{
    // Uniform over [0, 1] with both ends reachable: k in 0...2^53, exact by rejection.
    constexpr std::uint64_t steps = std::uint64_t(1) << 53;
    const auto unit = [] {
        const std::uint64_t k = platform::RandomSource::uniformInclusive(steps);
        return k == steps ? 1.0 : double(k) * 0x1p-53;
    };
    const double x = unit();
    const double y = unit();
    return {x, y};
}

void AnimatedMulticolorGradientCore::place(Speckle& speckle)
{
    const Recoil2D::Vec2D point = randomPoint();
    speckle.transitionProgress.setTarget(1.0);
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
    if (lab.empty())
        lab.push_back(kTransparentBlack);
    const std::size_t n = lab.size();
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
    if (limit < 1)
        return true;
    // Half a frame interval of the limit since the last render lets the next tick through.
    const double frames = double(limit);
    return 1.0 / frames - 1.0 / (2.0 * frames) <= obtainCurrentTimestamp() - lastRenderExecution();
}

bool AnimatedMulticolorGradientCore::isColorTransitionCompleted() const
{
    std::lock_guard guard(m_specklesAccessLock);
    return std::all_of(m_speckles.begin(), m_speckles.end(),
                       [](const Speckle& speckle) { return !speckle.enabled || speckle.isTransitionCompleted(); });
}

bool AnimatedMulticolorGradientCore::shouldRenderNextFrameWithinSynchornization() const
{
    if (!frameLimiterShouldScheduleNextFrame())
        return false;
    if (!isColorTransitionCompleted())
        return true;
    if (speed() > 0)
        return true;
    return renderInputWasModified();
}

double AnimatedMulticolorGradientCore::cappedDeltaTime() const
{
    const double elapsed = obtainCurrentTimestamp() - lastRenderParametersUpdate();
    const int limit = frameLimit();
    const double frame = 1.0 / (limit >= 1 ? double(limit) : kDefaultFramesPerSecond);
    return frame < elapsed ? frame : elapsed;
}

void AnimatedMulticolorGradientCore::updateRenderParameters(double deltaTime)
{
    std::lock_guard update(m_updateLock);
    const double moveDelta = speed() * deltaTime * 0.5;
    const double fadeDelta = transitionSpeed() * deltaTime;

    alteringSpeckleByIteratingValues([&](Speckle& speckle, int) {
        if (speckle.transitionProgress.context.currentPos < 1.0)
            speckle.transitionProgress.update(fadeDelta);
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
    alteringSpeckles([&](std::vector<Speckle>& speckles) {
        stops.reserve(speckles.size());
        for (const Speckle& speckle : speckles) {
            if (speckle.enabled)
                stops.push_back({speckle.color(), {speckle.position.x.context.currentPos, speckle.position.y.context.currentPos}});
        }
    });

    setParameters(Parameters{std::move(stops), bias(), 4.0, noise()});
    setRenderInputWasModified(false);
}

void AnimatedMulticolorGradientCore::render()
{
    MulticolorGradientCore::render();
    m_lastRenderExecution.store(obtainCurrentTimestamp());
}

void AnimatedMulticolorGradientCore::vsync()
{
    if (!shouldRenderNextFrameWithinSynchornization())
        return; // nothing moves on this tick
    updateRenderParameters(cappedDeltaTime());
    renderIfNeeded();
}

void AnimatedMulticolorGradientCore::layoutSublayers()
{
    MulticolorGradientCore::layoutSublayers();
    updateRenderParameters(cappedDeltaTime());
    renderIfNeeded();
}

// ---- the widget

AnimatedMulticolorGradientView::AnimatedMulticolorGradientView(QWidget* parent)
    : MulticolorGradientView(std::make_shared<AnimatedMulticolorGradientCore>(), parent)
{
    animatedCore().initializeRenderParameters();
}

AnimatedMulticolorGradientView::~AnimatedMulticolorGradientView() = default;

AnimatedMulticolorGradientCore& AnimatedMulticolorGradientView::animatedCore() const
{
    return static_cast<AnimatedMulticolorGradientCore&>(core());
}

void AnimatedMulticolorGradientView::setColors(const std::vector<Tincture>& colors, bool animated, bool repeats)
{
    animatedCore().setColors(colors, animated, repeats);
}

void AnimatedMulticolorGradientView::setColors(const VivraPreset& preset, bool animated, bool repeats)
{
    setColors(tincturesFromPlatformColors(preset.colors(), Tincture::Space::rgb), animated, repeats);
}

void AnimatedMulticolorGradientView::setColors(const VivraColors& colors, bool animated, bool repeats)
{
    setColors(tincturesFromPlatformColors(colors.colors(), Tincture::Space::rgb), animated, repeats);
}

void AnimatedMulticolorGradientView::setColors(const std::vector<platform::PlatformColor>& colors, bool animated, bool repeats)
{
    setColors(tincturesFromPlatformColors(colors, Tincture::Space::rgb), animated, repeats);
}

double AnimatedMulticolorGradientView::speed() const { return animatedCore().speed(); }
void AnimatedMulticolorGradientView::setSpeed(double speed) { animatedCore().setSpeed(speed); }
double AnimatedMulticolorGradientView::bias() const { return animatedCore().bias(); }
void AnimatedMulticolorGradientView::setBias(double bias) { animatedCore().setBias(bias); }
double AnimatedMulticolorGradientView::noise() const { return animatedCore().noise(); }
void AnimatedMulticolorGradientView::setNoise(double noise) { animatedCore().setNoise(noise); }
double AnimatedMulticolorGradientView::transitionSpeed() const { return animatedCore().transitionSpeed(); }
void AnimatedMulticolorGradientView::setTransitionSpeed(double transitionSpeed) { animatedCore().setTransitionSpeed(transitionSpeed); }
int AnimatedMulticolorGradientView::frameLimit() const { return animatedCore().frameLimit(); }
void AnimatedMulticolorGradientView::setFrameLimit(int frameLimit) { animatedCore().setFrameLimit(frameLimit); }

double AnimatedMulticolorGradientView::lastRenderParametersUpdate() const { return animatedCore().lastRenderParametersUpdate(); }
double AnimatedMulticolorGradientView::lastRenderExecution() const { return animatedCore().lastRenderExecution(); }
bool AnimatedMulticolorGradientView::renderInputWasModified() const { return animatedCore().renderInputWasModified(); }
void AnimatedMulticolorGradientView::setRenderInputWasModified(bool modified) { animatedCore().setRenderInputWasModified(modified); }

std::vector<AnimatedMulticolorGradientView::Speckle> AnimatedMulticolorGradientView::speckles() const
{
    return animatedCore().speckles();
}

void AnimatedMulticolorGradientView::alteringSpeckles(const std::function<void(std::vector<Speckle>&)>& change)
{
    animatedCore().alteringSpeckles(change);
}

void AnimatedMulticolorGradientView::alteringSpeckleByIteratingValues(const std::function<void(Speckle&)>& change)
{
    animatedCore().alteringSpeckleByIteratingValues([&](Speckle& speckle, int) { change(speckle); });
}

void AnimatedMulticolorGradientView::alteringSpeckleByIteratingValues(const std::function<void(Speckle&, int)>& change)
{
    animatedCore().alteringSpeckleByIteratingValues(change);
}

double AnimatedMulticolorGradientView::obtainCurrentTimestamp() const { return animatedCore().obtainCurrentTimestamp(); }
bool AnimatedMulticolorGradientView::frameLimiterShouldScheduleNextFrame() const { return animatedCore().frameLimiterShouldScheduleNextFrame(); }
bool AnimatedMulticolorGradientView::isColorTransitionCompleted() const { return animatedCore().isColorTransitionCompleted(); }
bool AnimatedMulticolorGradientView::shouldRenderNextFrameWithinSynchornization() const
{
    return animatedCore().shouldRenderNextFrameWithinSynchornization();
}

void AnimatedMulticolorGradientView::updateRenderParameters(double deltaTime)
{
    const auto core = std::static_pointer_cast<AnimatedMulticolorGradientCore>(sharedCore());
    core->updateRenderParameters(deltaTime);
}

void AnimatedMulticolorGradientView::initializeRenderParameters()
{
    animatedCore().initializeRenderParameters();
}
