#include "Glowmesh/MetalLink.h"

#include "Glowmesh/MetalLayer.h"
#include "RenderDevice_p.h"

#include <Framepulse/DisplayLink.h>

#include <algorithm>

std::shared_ptr<MetalLink> MetalLink::create()
{
    // The constructor may throw; the half-built link, and its subscription with it, goes at once.
    std::shared_ptr<MetalLink> link(new MetalLink());
    link->m_displayLink->delegatingObject(link);
    return link;
}

MetalLink::MetalLink()
    : m_displayLink(std::make_unique<DisplayLink>())
{
    if (!renderDeviceAvailable())
        throw MetalError(MetalError::missingQualifiedHardware);
    m_metalLayer = std::make_shared<MetalLayer>();
}

MetalLink::~MetalLink()
{
    // The layer leaves its view: drawables still held elsewhere present nowhere.
    if (m_metalLayer)
        m_metalLayer->setPresentationHandler(nullptr);
}

std::function<void()> MetalLink::onSynchronizationUpdate() const
{
    std::lock_guard guard(m_updateLock);
    return m_onSynchronizationUpdate ? *m_onSynchronizationUpdate : std::function<void()>{};
}

void MetalLink::setOnSynchronizationUpdate(std::function<void()> update)
{
    auto shared = update ? std::make_shared<const std::function<void()>>(std::move(update)) : nullptr;
    std::lock_guard guard(m_updateLock);
    m_onSynchronizationUpdate = std::move(shared);
}

void MetalLink::setScaleFactor(double scaleFactor)
{
    m_scaleFactor = scaleFactor;
    updateDrawableSizeFromFrame();
}

void MetalLink::updateDrawableSize(const QRectF& bounds)
{
    if (m_metalLayer->frame() == bounds)
        return;
    m_metalLayer->setFrame(bounds);
    updateDrawableSizeFromFrame();
}

void MetalLink::updateDrawableSizeFromFrame()
{
    const QRectF bounds = m_metalLayer->bounds();
    const auto side = [](double value) {
        // A side that is not a number counts as the smallest, so no size rule is ever left out.
        if (!(value > 1))
            return 1.0;
        return std::min(value, kMaximumDrawableSide);
    };
    m_metalLayer->setDrawableSize({side(bounds.width() * m_scaleFactor), side(bounds.height() * m_scaleFactor)});
}

void MetalLink::synchronization()
{
    // Taken out, so the closure runs without the lock and outlives a concurrent replacement.
    std::shared_ptr<const std::function<void()>> update;
    {
        std::lock_guard guard(m_updateLock);
        update = m_onSynchronizationUpdate;
    }
    if (update)
        (*update)();
}

std::size_t MetalLink::pendingTicks() const
{
    const DisplayLinkDriver* driver = m_displayLink->driver();
    return driver ? driver->pendingTicks() : 0;
}
