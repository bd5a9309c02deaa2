/*
 * Implements the widget side of a gradient view. Parameters, render flags and status are forwarded
 * to its MulticolorGradientCore, and render scale to the view's link. The core holds the last
 * presented drawable, and currentTexture shares ownership of it so its pixels stay leased. The two
 * capture functions read those pixels into QImages, the reduced one averaging square blocks.
 * Rendering goes through a shared pointer to the core, so a frame may outlive the widget.
 */
#include "Glowmesh/MulticolorGradientView.h"

#include "Glowmesh/MetalLink.h"
#include "MetalDrawable_p.h"
#include "MetalTexture_p.h"
#include "MulticolorGradientCore_p.h"

#include <algorithm>
#include <cstdint>
#include <vector>

MulticolorGradientView::MulticolorGradientView(QWidget* parent)
    : MulticolorGradientView(MetalViewCore::make<MulticolorGradientCore>(), parent)
{
}

// The core goes to UIMetalView. gradientCore() relies on every core given here being a
// MulticolorGradientCore.
MulticolorGradientView::MulticolorGradientView(std::shared_ptr<MulticolorGradientCore> core, QWidget* parent)
    : UIMetalView(std::move(core), parent)
{
}

MulticolorGradientView::~MulticolorGradientView() = default;

MulticolorGradientCore& MulticolorGradientView::gradientCore() const
{
    // The cast holds only because both constructors supply a MulticolorGradientCore.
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
    // Without a link the scale reads as 1, and setRenderScale does nothing.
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
    // Format_RGB32 stores each pixel as one QRgb, so a scan line can be written as an array of
    // QRgb.
    QImage image(texture->width(), texture->height(), QImage::Format_RGB32);
    // A null image means the allocation failed.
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

QImage MulticolorGradientView::captureReducedImage(int reduction) const
{
    const std::shared_ptr<const MetalTexture> texture = currentTexture();
    if (!texture || reduction < 1)
        return {};
    const int width = texture->width();
    const int height = texture->height();
    // Rounds up, so a partial block at the right or bottom edge still gets a pixel; e.g. width 10
    // with reduction 4 gives 3 columns.
    const int reducedWidth = (width + reduction - 1) / reduction;
    const int reducedHeight = (height + reduction - 1) / reduction;
    QImage image(reducedWidth, reducedHeight, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // One red, green and blue sum per output column, reset for each band of reduction rows.
    std::vector<std::uint32_t> sums(std::size_t(reducedWidth) * 3);
    for (int by = 0; by < reducedHeight; ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        const int rowEnd = std::min(height, (by + 1) * reduction);
        for (int y = by * reduction; y < rowEnd; ++y) {
            const std::uint8_t* source = texture->bytes() + y * texture->bytesPerRow();
            for (int x = 0; x < width; ++x, source += 4) {
                std::uint32_t* sum = &sums[std::size_t(x / reduction) * 3];
                sum[0] += source[0];
                sum[1] += source[1];
                sum[2] += source[2];
            }
        }
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(by));
        // The last band may be shorter, e.g. 2 rows for height 10 and reduction 4.
        const int rows = rowEnd - by * reduction;
        for (int bx = 0; bx < reducedWidth; ++bx) {
            // Pixels in this block; e.g. the last block of a 10 × 10 texture at reduction 4 holds
            // 2 × 2 = 4. Adding count / 2 below rounds each average to the nearest value.
            const std::uint32_t count = std::uint32_t(rows * (std::min(width, (bx + 1) * reduction) - bx * reduction));
            const std::uint32_t* sum = &sums[std::size_t(bx) * 3];
            target[bx] = qRgb(int((sum[0] + count / 2) / count), int((sum[1] + count / 2) / count), int((sum[2] + count / 2) / count));
        }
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
