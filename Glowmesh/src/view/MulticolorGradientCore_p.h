#pragma once

#include "MetalViewCore_p.h"
#include "Glowmesh/MulticolorGradientView.h"

#include <GlowmeshKernel/Uniforms.h>

#include <atomic>
#include <memory>
#include <mutex>

// The state of a MulticolorGradientView that renders reach; outlives its widget while a tick
// holds it.
class MulticolorGradientCore : public MetalViewCore {
public:
    using Parameters = MulticolorGradientView::Parameters;
    using RenderExecutionStatus = MulticolorGradientView::RenderExecutionStatus;

    MulticolorGradientCore() = default;

    // Callable from any thread.
    Parameters parameters() const;
    void setParameters(const Parameters& parameters);
    bool needsRender() const { return m_needsRender.load(); }
    void setNeedsRender(bool needsRender) { m_needsRender.store(needsRender); }
    RenderExecutionStatus renderExecutionStatus() const { return m_renderExecutionStatus.load(); }
    // Back to normal after a stop marks the view: frames dropped while stopped would otherwise leave
    // the frame from before the stop on screen until something else changes.
    void setRenderExecutionStatus(RenderExecutionStatus status)
    {
        if (m_renderExecutionStatus.exchange(status) == RenderExecutionStatus::temporaryStopped
            && status == RenderExecutionStatus::normal)
            setNeedsRender(true);
    }
    std::shared_ptr<MetalDrawable> currentDrawable() const;

    void renderIfNeeded();
    virtual void render();

    void vsync() override { renderIfNeeded(); }
    void layoutSublayers() override { setNeedsRender(true); }

    // The kernel's record for parameters: the first eight stops in L*a*b*, the rest zero.
    static Uniforms makeUniforms(const Parameters& parameters);

private:
    std::mutex m_renderLock; // "lock": one frame of this view in flight; held until presented

    mutable std::mutex m_parametersLock; // guards m_parameters
    Parameters m_parameters;

    mutable std::mutex m_drawableLock; // guards m_currentDrawable
    std::shared_ptr<MetalDrawable> m_currentDrawable;

    std::atomic<bool> m_needsRender{false};
    std::atomic<RenderExecutionStatus> m_renderExecutionStatus{RenderExecutionStatus::normal};
};
