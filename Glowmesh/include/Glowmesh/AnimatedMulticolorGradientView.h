#pragma once

#include "Glowmesh/MulticolorGradientView.h"

#include <platform/PlatformColor.h>
#include <spring/Recoil.h>
#include <spring/Recoil2D.h>

#include <functional>
#include <vector>

class AnimatedMulticolorGradientCore;
class VivraColors;
class VivraPreset;

// The moving gradient: eight speckles drift on springs over the unit square and cross-fade their
// colours; each frame tick that its render decision lets through advances them and draws when the
// resulting parameters changed. Inputs are set on the main thread; ticks run on the frame clock's
// queue.
class AnimatedMulticolorGradientView : public MulticolorGradientView {
    Q_OBJECT
    // Read by name by a host that shows the view without linking the renderer.
    Q_PROPERTY(bool animating READ isAnimating)

public:
    // One coloured point of the gradient.
    struct Speckle {
        bool enabled = false;
        Tincture targetColor{{0, 0, 0, 0}, Tincture::Space::lab};
        Tincture previousColor{{0, 0, 0, 0}, Tincture::Space::lab};
        Recoil transitionProgress; // cross-fade, 0 at the start, 1 when done
        Recoil2D position;         // in the unit square, y downwards

        Speckle() = default;
        // transitionProgress p becomes a cross-fade spring standing at p.
        Speckle(bool enabled, Tincture targetColor, Tincture previousColor, double transitionProgress, Recoil2D position);

        // The colour shown now: previousColor blended towards targetColor by the fade's progress.
        Tincture color() const;
        bool isTransitionCompleted() const { return transitionProgress.context.currentPos >= 1.0; }
    };

    static constexpr int kSpeckleCount = 8;
    // The springs the view uses.
    static Recoil::Configuration crossFadeConfiguration();
    static Recoil::Configuration driftConfiguration();

    explicit AnimatedMulticolorGradientView(QWidget* parent = nullptr);
    ~AnimatedMulticolorGradientView() override;

    // Colours for the speckles, converted to L*a*b*. With repeats the list is cycled over all
    // eight speckles, otherwise the first min(n, 8) are enabled. animated cross-fades from the
    // colour each speckle shows now; a speckle whose target already is its new colour is left as
    // it is. An empty list shows transparent black. Main thread.
    void setColors(const std::vector<Tincture>& colors, bool animated, bool repeats);
    void setColors(const VivraPreset& preset, bool animated, bool repeats);
    void setColors(const VivraColors& colors, bool animated, bool repeats);
    void setColors(const std::vector<platform::PlatformColor>& colors, bool animated, bool repeats);

    // Inputs, starting at AnimatedGradientInputs' defaults. Setting any of them, even to its current
    // value, counts as a changed input for the render decision. Callable from any thread.
    double speed() const;
    void setSpeed(double speed);
    double bias() const;
    void setBias(double bias);
    double noise() const;
    void setNoise(double noise);
    double transitionSpeed() const;
    void setTransitionSpeed(double transitionSpeed);
    // Frames per second, 0 (or below) for no limit.
    int frameLimit() const;
    void setFrameLimit(int frameLimit);

    // Media times in seconds. Callable from any thread.
    double lastRenderParametersUpdate() const;
    double lastRenderExecution() const;
    bool renderInputWasModified() const;
    void setRenderInputWasModified(bool modified);

    // A consistent copy of the eight speckles. Callable from any thread.
    std::vector<Speckle> speckles() const;
    // Changes the speckles under their lock. Callable from any thread.
    void alteringSpeckles(const std::function<void(std::vector<Speckle>&)>& change);
    void alteringSpeckleByIteratingValues(const std::function<void(Speckle&)>& change);
    void alteringSpeckleByIteratingValues(const std::function<void(Speckle&, int)>& change);

    // The decisions of a tick. Callable from any thread.
    double obtainCurrentTimestamp() const;
    bool frameLimiterShouldScheduleNextFrame() const;
    bool isColorTransitionCompleted() const;
    bool shouldRenderNextFrameWithinSynchornization() const;

    // Whether frames are coming: the view gets ticks (it is qualified and its clock runs), is not
    // stopped, and a tick would move or fade the speckles or draw a changed input (the frame
    // limiter's wait between two frames included), or a tick is drawing one now. False means the
    // picture stays as it is until an input, the execution status, the view's visibility or the
    // clock's running changes. Main thread only.
    bool isAnimating() const;

    // Advances the speckles by deltaTime seconds and stores the parameters they give. Callable from
    // any thread.
    void updateRenderParameters(double deltaTime);
    // Places every speckle at a new random point.
    void initializeRenderParameters();

private:
    AnimatedMulticolorGradientCore& animatedCore() const;
};
