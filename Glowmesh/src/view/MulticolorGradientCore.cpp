#include "MulticolorGradientCore_p.h"

#include "Glowmesh/MetalLayer.h"
#include "Glowmesh/MetalLink.h"
#include "MetalDrawable_p.h"
#include "MetalTexture_p.h"

#include <GlowmeshKernel/BlendColors.h>
#include <platform/MainQueue.h>

#include <algorithm>

MulticolorGradientCore::Parameters MulticolorGradientCore::parameters() const
{
    std::lock_guard guard(m_parametersLock);
    return m_parameters;
}

void MulticolorGradientCore::setParameters(const Parameters& parameters)
{
    bool changed = false;
    {
        std::lock_guard guard(m_parametersLock);
        changed = !(m_parameters == parameters);
        m_parameters = parameters;
    }
    if (changed)
        setNeedsRender(true);
}

std::shared_ptr<MetalDrawable> MulticolorGradientCore::currentDrawable() const
{
    std::lock_guard guard(m_drawableLock);
    return m_currentDrawable;
}

void MulticolorGradientCore::renderIfNeeded()
{
    // Cleared before drawing, so a mark set while the frame is drawn asks for one more.
    if (m_needsRender.exchange(false))
        render();
}

Uniforms MulticolorGradientCore::makeUniforms(const Parameters& parameters)
{
    Uniforms uniforms{};
    const int count = int(std::min<std::size_t>(parameters.points.size(), Uniforms::COLOR_SLOT));
    for (int i = 0; i < count; ++i) {
        const Parameters::ColorStop& stop = parameters.points[std::size_t(i)];
        const Tincture lab = stop.color.color(Tincture::Space::lab);
        uniforms.color(i) = {float(lab.v[0]), float(lab.v[1]), float(lab.v[2]), float(lab.v[3])};
        uniforms.point(i) = {float(stop.position.x), float(stop.position.y)};
    }
    uniforms.pointCount = count;
    uniforms.bias = float(parameters.bias);
    uniforms.power = float(parameters.power);
    uniforms.noise = float(parameters.noise);
    return uniforms;
}

void MulticolorGradientCore::render()
{
    std::unique_lock renderLock(m_renderLock, std::try_to_lock);
    if (!renderLock.owns_lock())
        return; // a frame of this view is in flight: this one is dropped
    if (renderExecutionStatus() == RenderExecutionStatus::temporaryStopped)
        return;
    const std::shared_ptr<MetalLink> link = metalLink();
    if (!link)
        return;
    std::shared_ptr<MetalDrawable> drawable = link->metalLayer().nextDrawable();
    if (!drawable)
        return;

    const Uniforms uniforms = makeUniforms(parameters());
    MetalTexture& texture = drawable->texture();
    blend_colors(uniforms, RgbaBuffer{texture.mutableBytes(), texture.width(), texture.height(), texture.bytesPerRow()});

    // The frame is complete before the main thread sees it, so the main thread's part is short.
    // It holds the view weakly: a view gone meanwhile gets no frame.
    platform::mainSync([&] {
        drawable->present();
        if (view()) {
            std::lock_guard guard(m_drawableLock);
            m_currentDrawable = drawable;
        }
    });
    drawable.reset(); // a replaced frame goes back to the pool before the next render may start
}
