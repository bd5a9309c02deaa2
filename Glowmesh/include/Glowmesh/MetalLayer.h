#pragma once

#include <QRectF>
#include <QSizeF>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MetalDrawable;
class MetalTexture;

// The drawing surface of a MetalLink: a frame in its view, a drawable size in pixels and a small
// pool of RGBA8 drawables of that size. Presenting a drawable hands it to the view that hosts the
// layer. Owned through std::shared_ptr because leased drawables keep it alive.
class MetalLayer : public std::enable_shared_from_this<MetalLayer> {
public:
    // Drawables alive at once: the one on screen, the one being drawn and one spare.
    static constexpr int kMaximumDrawableCount = 3;

    MetalLayer() = default;
    MetalLayer(const MetalLayer&) = delete;
    MetalLayer& operator=(const MetalLayer&) = delete;

    // Main thread only.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame) { m_frame = frame; }
    QRectF bounds() const { return {QPointF(0, 0), m_frame.size()}; }

    // In pixels, fractions kept as given; a new layer has none (0 × 0) and hands out no drawable
    // until it gets one. Callable from any thread.
    QSizeF drawableSize() const;
    void setDrawableSize(const QSizeF& size);
    // The whole pixels of a drawable of drawableSize(): rounded, at least 1 per side.
    static QSize pixelSize(const QSizeF& drawableSize);

    // A drawable of the current drawable size, or none when every drawable of the pool is leased
    // (or the size is not set, or memory runs out). Callable from any thread.
    std::shared_ptr<MetalDrawable> nextDrawable();

    // Receives every presented drawable; set and cleared by the hosting view. Main thread only.
    using PresentationHandler = std::function<void(const std::shared_ptr<MetalDrawable>&)>;
    void setPresentationHandler(PresentationHandler handler) { m_presentationHandler = std::move(handler); }

    // Bytes of pixel memory the pool holds now. Callable from any thread.
    std::size_t allocatedBytes() const;
    int allocatedDrawableCount() const;

private:
    friend class MetalDrawable;
    void present(const std::shared_ptr<MetalDrawable>& drawable); // main thread
    void returnTexture(const MetalTexture* texture);              // any thread

    struct Entry {
        std::shared_ptr<MetalTexture> texture;
        bool leased = false;
    };

    QRectF m_frame;
    PresentationHandler m_presentationHandler;

    mutable std::mutex m_poolLock; // guards m_drawableSize and m_pool
    QSizeF m_drawableSize{0, 0};
    std::vector<Entry> m_pool;
};
