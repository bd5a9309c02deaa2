#pragma once

#include "Glowmesh/CALayerAnimationsDisablingDelegate.h"

#include <Framepulse/DisplayLinkDelegate.h>

#include <QRectF>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class DisplayLink;
class MetalLayer;

// The renderer's host: the drawing surface (metalLayer) and one frame-clock subscription whose
// ticks run onSynchronizationUpdate. Owned through std::shared_ptr, because the subscription holds
// its delegate weakly. Destroying the link ends the subscription.
class MetalLink final : public DisplayLinkDelegate, public std::enable_shared_from_this<MetalLink> {
public:
    class MetalError : public std::exception {
    public:
        enum Code { missingQualifiedHardware };

        explicit MetalError(Code code)
            : m_code(code)
        {
        }
        Code code() const { return m_code; }
        const char* what() const noexcept override { return "missingQualifiedHardware"; }

        friend bool operator==(const MetalError& a, const MetalError& b) { return a.m_code == b.m_code; }

    private:
        Code m_code;
    };

    // Subscribes to the frame clock (which starts it), then throws
    // MetalError::missingQualifiedHardware when there is no render device; the subscription then
    // ends with the half-built link. Callable from any thread.
    static std::shared_ptr<MetalLink> create();
    ~MetalLink() override;

    MetalLink(const MetalLink&) = delete;
    MetalLink& operator=(const MetalLink&) = delete;

    MetalLayer& metalLayer() const { return *m_metalLayer; }
    std::shared_ptr<MetalLayer> sharedMetalLayer() const { return m_metalLayer; }
    DisplayLink& displayLink() const { return *m_displayLink; }
    const CALayerAnimationsDisablingDelegate& disableLayerAnimationDelegate() const { return m_disableLayerAnimationDelegate; }

    // Run on every tick, on the subscription's own queue. Callable from any thread.
    std::function<void()> onSynchronizationUpdate() const;
    void setOnSynchronizationUpdate(std::function<void()> update);

    // Drawable pixels per layer point (the screen's own scale is not applied). Setting it, equal or
    // not, recomputes the drawable size at once. Main thread only.
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double scaleFactor);

    // Sets the layer's frame to bounds and recomputes the drawable size, unless the frame already
    // is bounds. Main thread only.
    void updateDrawableSize(const QRectF& bounds);
    // Drawable size = layer bounds × scaleFactor, each side clamped to 1...8192, fractions kept.
    // Main thread only.
    void updateDrawableSizeFromFrame();

    static constexpr double kMaximumDrawableSide = 8192;

    // The frame clock's callback, on the subscription's queue.
    void synchronization() override;
    // Ticks of the subscription queued and not started; inside onSynchronizationUpdate, the ones
    // waiting behind it. Callable from any thread while the link is alive.
    std::size_t pendingTicks() const;

private:
    MetalLink();

    std::unique_ptr<DisplayLink> m_displayLink;
    CALayerAnimationsDisablingDelegate m_disableLayerAnimationDelegate;
    std::shared_ptr<MetalLayer> m_metalLayer;
    double m_scaleFactor = 1.0;

    // Shared, so a tick takes the closure by a reference count instead of copying it.
    mutable std::mutex m_updateLock; // guards m_onSynchronizationUpdate
    std::shared_ptr<const std::function<void()>> m_onSynchronizationUpdate;
};
