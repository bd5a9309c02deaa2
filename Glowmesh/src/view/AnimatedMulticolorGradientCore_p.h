#pragma once

#include "Glowmesh/AnimatedGradientInputs.h"
#include "Glowmesh/AnimatedMulticolorGradientView.h"
#include "MulticolorGradientCore_p.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// The speckles and inputs of an AnimatedMulticolorGradientView, shared between the main thread
// (inputs, colours, layout) and the frame clock's queue (ticks).
class AnimatedMulticolorGradientCore final : public MulticolorGradientCore {
public:
    using Speckle = AnimatedMulticolorGradientView::Speckle;

    AnimatedMulticolorGradientCore();

    // Every member is callable from any thread.
    double lastRenderParametersUpdate() const { return m_lastRenderParametersUpdate.load(); }
    double lastRenderExecution() const { return m_lastRenderExecution.load(); }
    bool renderInputWasModified() const { return m_renderInputWasModified.load(); }
    // Every write also stamps lastRenderParametersUpdate with the current time.
    void setRenderInputWasModified(bool modified);

    std::vector<Speckle> speckles() const;
    void alteringSpeckles(const std::function<void(std::vector<Speckle>&)>& change);
    void alteringSpeckleByIteratingValues(const std::function<void(Speckle&, int)>& change);

    double speed() const { return m_speed.load(); }
    double bias() const { return m_bias.load(); }
    double noise() const { return m_noise.load(); }
    double transitionSpeed() const { return m_transitionSpeed.load(); }
    int frameLimit() const { return m_frameLimit.load(); }
    void setSpeed(double value) { m_speed.store(value); setRenderInputWasModified(true); }
    void setBias(double value) { m_bias.store(value); setRenderInputWasModified(true); }
    void setNoise(double value) { m_noise.store(value); setRenderInputWasModified(true); }
    void setTransitionSpeed(double value) { m_transitionSpeed.store(value); setRenderInputWasModified(true); }
    void setFrameLimit(int value) { m_frameLimit.store(value); setRenderInputWasModified(true); }

    void setColors(const std::vector<Tincture>& colors, bool animated, bool repeats);

    double obtainCurrentTimestamp() const;
    bool frameLimiterShouldScheduleNextFrame() const;
    bool isColorTransitionCompleted() const;
    bool shouldRenderNextFrameWithinSynchornization() const;
    // The render decision without the frame limiter, for a view that gets ticks, or a tick
    // drawing now.
    bool isAnimating(bool getsTicks) const;

    void updateRenderParameters(double deltaTime);
    void initializeRenderParameters();

    void render() override;
    void vsync() override;
    void layoutSublayers() override;

    // A point drawn uniformly from the closed unit square, x first.
    static Recoil2D::Vec2D randomPoint();

private:
    // The time step of the next update: the time since the last one, capped at one frame.
    double cappedDeltaTime() const;
    static void place(Speckle& speckle);

    std::atomic<double> m_lastRenderParametersUpdate{0};
    std::atomic<double> m_lastRenderExecution{0};
    std::atomic<bool> m_renderInputWasModified{false};
    // Set by a tick from its decision to draw until its frame is presented: the update clears
    // what let it through before the frame shows.
    std::atomic<bool> m_tickDrawing{false};

    mutable std::mutex m_specklesAccessLock; // guards m_speckles
    std::vector<Speckle> m_speckles;

    // Keeps whole updates (springs, stop list, parameters) from interleaving between the main
    // thread's layout and a tick. Taken before m_specklesAccessLock, never with the render lock.
    std::mutex m_updateLock;

    std::atomic<double> m_speed{AnimatedGradientInputs{}.speed};
    std::atomic<double> m_bias{AnimatedGradientInputs{}.bias};
    std::atomic<double> m_noise{AnimatedGradientInputs{}.noise};
    std::atomic<double> m_transitionSpeed{AnimatedGradientInputs{}.transitionSpeed};
    std::atomic<int> m_frameLimit{AnimatedGradientInputs{}.frameLimit};
};
