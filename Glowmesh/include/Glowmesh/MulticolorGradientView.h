#pragma once

#include "Glowmesh/Lerpable.h"
#include "Glowmesh/UIMetalView.h"

#include <Tincture/Tincture.h>

#include <QImage>

#include <memory>
#include <vector>

class MetalDrawable;
class MetalTexture;
class MulticolorGradientCore;

// The mesh gradient of up to eight colour stops. Draws one frame per render(): the kernel blends
// the stops per pixel into the next drawable, which is then presented on the main thread. It draws
// only when its parameters changed or a layout marked it (on the next tick or layout).
class MulticolorGradientView : public UIMetalView {
    Q_OBJECT

public:
    struct Parameters {
        struct ColorStop {
            // A point as fractions of the view: (0, 0) top-left, (1, 1) bottom-right.
            struct CoordinateVec2D {
                double x = 0;
                double y = 0;

                CoordinateVec2D lerp(const CoordinateVec2D& to, double percent) const
                {
                    return {x + (to.x - x) * percent, y + (to.y - y) * percent};
                }
                friend bool operator==(const CoordinateVec2D&, const CoordinateVec2D&) = default;
            };

            Tincture color;
            CoordinateVec2D position;

            friend bool operator==(const ColorStop&, const ColorStop&) = default;
        };

        // Drawn in order; the kernel has room for eight, further stops are left out.
        std::vector<ColorStop> points;
        double bias = 0.01;  // added to every distance term
        double power = 4.0;  // exponent of the distance
        double noise = 0;    // per-pixel jitter of the sample position, in pixels

        friend bool operator==(const Parameters&, const Parameters&) = default;
    };

    enum class RenderExecutionStatus { normal, temporaryStopped };

    explicit MulticolorGradientView(QWidget* parent = nullptr);
    ~MulticolorGradientView() override;

    // Callable from any thread. Setting a value that differs from the current one marks the view
    // for drawing; setting never clears the mark.
    Parameters parameters() const;
    void setParameters(const Parameters& parameters);

    // Callable from any thread.
    bool needsRender() const;

    // Callable from any thread. While temporaryStopped, render() draws nothing and the last frame
    // stays on screen.
    RenderExecutionStatus renderExecutionStatus() const;
    void setRenderExecutionStatus(RenderExecutionStatus status);

    // The link's scaleFactor: 1.0 without a link, where writing does nothing. Writing resizes the
    // drawable at once but does not mark the view for drawing. Main thread only.
    double renderScale() const;
    void setRenderScale(double scale);

    // The last presented frame, none before the first. Callable from any thread.
    std::shared_ptr<MetalDrawable> currentDrawable() const;
    // Its pixels, none without a frame. Valid while the returned pointer is held.
    std::shared_ptr<const MetalTexture> currentTexture() const;
    // The last presented frame without its alpha (RGB32), null before the first frame or when
    // memory runs out. Callable from any thread.
    QImage captureImage() const;
    // The same frame made `reduction` times smaller on each side, every block of reduction ×
    // reduction pixels averaged into one (a block cut short by the edge averages what it has).
    // Costs one read of the frame, without the full-size copy. Callable from any thread.
    QImage captureReducedImage(int reduction) const;

    // render() when the view is marked, then clears the mark (also when the frame was dropped).
    // Callable from any thread.
    void renderIfNeeded();
    // Draws one frame. Callable from any thread; a call while another render of this view runs
    // returns at once (the frame is dropped). Off the main thread it waits for the main thread to
    // present the frame, so a caller there must not hold anything the main thread waits for.
    void render();

protected:
    MulticolorGradientView(std::shared_ptr<MulticolorGradientCore> core, QWidget* parent);

    MulticolorGradientCore& gradientCore() const;
};

// Component-wise blend of two points.
inline MulticolorGradientView::Parameters::ColorStop::CoordinateVec2D lerp(
    const MulticolorGradientView::Parameters::ColorStop::CoordinateVec2D& from,
    const MulticolorGradientView::Parameters::ColorStop::CoordinateVec2D& to, double percent)
{
    return from.lerp(to, percent);
}
