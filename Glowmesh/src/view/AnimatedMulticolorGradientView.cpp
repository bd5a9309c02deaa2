/*
 * Implements the public AnimatedMulticolorGradientView as a thin front over an
 * AnimatedMulticolorGradientCore, created through MetalViewCore::make and reached through core();
 * most accessors forward to it. The view-side work is the Speckle type and its two spring
 * configurations, converting presets, colour lists and platform colours to rgb Tinctures before
 * they reach the core, and isAnimating, which adds the display link's state to the core's
 * decision. The constructor places the speckles at random as soon as the core exists.
 */
#include "Glowmesh/AnimatedMulticolorGradientView.h"

#include "AnimatedMulticolorGradientCore_p.h"
#include "Glowmesh/Lerpable.h"
#include "Glowmesh/MetalLink.h"
#include "Glowmesh/TinctureBridge.h"
#include "Glowmesh/VivraColors.h"
#include "Glowmesh/VivraPreset.h"

#include <Framepulse/DisplayLink.h>

namespace {

Recoil crossFadeSpring(double progress)
{
    // Each speckle gets its own spring with the cross-fade configuration, starting at the given
    // progress.
    return Recoil{AnimatedMulticolorGradientView::crossFadeConfiguration(), {progress, 0, progress}};
}

} // namespace

// The position spring is taken by value, so each speckle holds its own copy of the template passed
// in.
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
    // Progress 0 gives previousColor and 1 gives targetColor; after setColors both are in lab, so
    // the blend runs in lab.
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

AnimatedMulticolorGradientView::AnimatedMulticolorGradientView(QWidget* parent)
    : MulticolorGradientView(MetalViewCore::make<AnimatedMulticolorGradientCore>(), parent)
{
    // Speckles get random positions here but stay disabled until setColors enables them.
    animatedCore().initializeRenderParameters();
}

AnimatedMulticolorGradientView::~AnimatedMulticolorGradientView() = default;

AnimatedMulticolorGradientCore& AnimatedMulticolorGradientView::animatedCore() const
{
    // The static_cast holds because the constructor always hands the base an
    // AnimatedMulticolorGradientCore.
    return static_cast<AnimatedMulticolorGradientCore&>(core());
}

void AnimatedMulticolorGradientView::setColors(const std::vector<Tincture>& colors, bool animated, bool repeats)
{
    animatedCore().setColors(colors, animated, repeats);
}

void AnimatedMulticolorGradientView::setColors(const VivraPreset& preset, bool animated, bool repeats)
{
    // Each call reads the preset's colours afresh; for appleIntelligence the alphas differ each
    // time, so targets change and the core may start a new fade.
    setColors(tincturesFromPlatformColors(preset.colors(), Tincture::Space::rgb), animated, repeats);
}

void AnimatedMulticolorGradientView::setColors(const VivraColors& colors, bool animated, bool repeats)
{
    setColors(tincturesFromPlatformColors(colors.colors(), Tincture::Space::rgb), animated, repeats);
}

void AnimatedMulticolorGradientView::setColors(const std::vector<platform::PlatformColor>& colors, bool animated, bool repeats)
{
    // Any platform colour with a non-finite component becomes transparent black before it reaches
    // the core.
    setColors(tincturesFromPlatformColors(colors, Tincture::Space::rgb), animated, repeats);
}

// Each getter and setter forwards to an atomic value in the core; every setter also marks the
// render input as modified.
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
    // The index-free form only wraps the callback; the core still holds its speckle lock across
    // all calls and marks each change.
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

bool AnimatedMulticolorGradientView::isAnimating() const
{
    // A clock stopped while the screen is dark brings no tick that would draw a pending input.
    const MetalLink* link = metalLink();
    // With no link, or a link without a driver, the view counts as receiving no ticks.
    const DisplayLinkDriver* driver = link ? link->displayLink().driver() : nullptr;
    // Ticks count only while the driver's source runs and the view qualifies for update;
    // otherwise, only a tick already drawing keeps the result true.
    return animatedCore().isAnimating(driver && driver->isSourceRunning() && qualifiedForUpdate());
}

void AnimatedMulticolorGradientView::updateRenderParameters(double deltaTime)
{
    // Holding a shared_ptr copy keeps the core alive for the whole update, which animatedCore()'s
    // reference does not.
    const auto core = std::static_pointer_cast<AnimatedMulticolorGradientCore>(sharedCore());
    core->updateRenderParameters(deltaTime);
}

void AnimatedMulticolorGradientView::initializeRenderParameters()
{
    animatedCore().initializeRenderParameters();
}
