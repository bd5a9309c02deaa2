#include "Glowmesh/MulticolorGradientView.h"

#include "Glowmesh/MetalLayer.h"
#include "Glowmesh/MetalLink.h"
#include "MetalDrawable_p.h"
#include "MetalTexture_p.h"
#include "MulticolorGradientCore_p.h"

#include <GlowmeshKernel/BlendColors.h>
#include <platform/MainQueue.h>

#include <algorithm>

// ---- the core: what renders reach, on any thread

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

// ---- the widget

MulticolorGradientView::MulticolorGradientView(QWidget* parent)
    : MulticolorGradientView(std::make_shared<MulticolorGradientCore>(), parent)
{
}

MulticolorGradientView::MulticolorGradientView(std::shared_ptr<MulticolorGradientCore> core, QWidget* parent)
    : UIMetalView(std::move(core), parent)
{
}

MulticolorGradientView::~MulticolorGradientView() = default;

MulticolorGradientCore& MulticolorGradientView::gradientCore() const
{
    return static_cast<MulticolorGradientCore&>(core());
}

MulticolorGradientView::Parameters MulticolorGradientView::parameters() const
{
    return gradientCore().parameters();
}

void MulticolorGradientView::setParameters(const Parameters& parameters)
{
    gradientCore().setParameters(parameters);
}

bool MulticolorGradientView::needsRender() const
{
    return gradientCore().needsRender();
}

MulticolorGradientView::RenderExecutionStatus MulticolorGradientView::renderExecutionStatus() const
{
    return gradientCore().renderExecutionStatus();
}

void MulticolorGradientView::setRenderExecutionStatus(RenderExecutionStatus status)
{
    gradientCore().setRenderExecutionStatus(status);
}

double MulticolorGradientView::renderScale() const
{
    return metalLink() ? metalLink()->scaleFactor() : 1.0;
}

void MulticolorGradientView::setRenderScale(double scale)
{
    if (metalLink())
        metalLink()->setScaleFactor(scale);
}

std::shared_ptr<MetalDrawable> MulticolorGradientView::currentDrawable() const
{
    return gradientCore().currentDrawable();
}

std::shared_ptr<const MetalTexture> MulticolorGradientView::currentTexture() const
{
    std::shared_ptr<MetalDrawable> drawable = currentDrawable();
    if (!drawable)
        return nullptr;
    // Shares the drawable's ownership, so the pixels stay leased while the texture is held.
    return std::shared_ptr<const MetalTexture>(drawable, &drawable->texture());
}

QImage MulticolorGradientView::captureImage() const
{
    const std::shared_ptr<const MetalTexture> texture = currentTexture();
    if (!texture)
        return {};
    QImage image(texture->width(), texture->height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < texture->height(); ++y) {
        const std::uint8_t* source = texture->bytes() + y * texture->bytesPerRow();
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < texture->width(); ++x, source += 4)
            target[x] = qRgb(source[0], source[1], source[2]); // the frame's alpha is left out
    }
    return image;
}

void MulticolorGradientView::renderIfNeeded()
{
    const auto core = std::static_pointer_cast<MulticolorGradientCore>(sharedCore());
    core->renderIfNeeded();
}

void MulticolorGradientView::render()
{
    // The frame may outlive this widget when it runs off the main thread.
    const auto core = std::static_pointer_cast<MulticolorGradientCore>(sharedCore());
    core->render();
}
