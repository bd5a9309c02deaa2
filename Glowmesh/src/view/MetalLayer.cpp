/*
 * Keeps a mutex-guarded pool of textures sized to the drawable size and leases them out as
 * drawables. nextDrawable reuses an idle texture of the current pixel size or creates one, up to
 * kMaximumDrawableCount. The drawable's destructor calls returnTexture, which marks the entry idle
 * again or drops it if the size changed meanwhile. setDrawableSize prunes idle textures of other
 * sizes, and present forwards a finished drawable to the presentation handler.
 */
#include "Glowmesh/MetalLayer.h"

#include "Glowmesh/MetalLink.h"
#include "MetalDrawable_p.h"
#include "MetalTexture_p.h"

#include <algorithm>
#include <cmath>

QSizeF MetalLayer::drawableSize() const
{
    std::lock_guard guard(m_poolLock);
    return m_drawableSize;
}

void MetalLayer::setDrawableSize(const QSizeF& size)
{
    std::lock_guard guard(m_poolLock);
    m_drawableSize = size;
    // Idle drawables of another size are of no further use; leased ones go when they return.
    std::erase_if(m_pool, [&](const Entry& entry) {
        return !entry.leased && QSize(entry.texture->width(), entry.texture->height()) != pixelSize(size);
    });
}

// Rounds each side to whole pixels and clamps it to 1…kMaximumDrawableSide; e.g. 0.4 × 300.6 gives
// 1 × 301.
QSize MetalLayer::pixelSize(const QSizeF& drawableSize)
{
    const auto side = [](double value) {
        if (!(value >= 1)) // also a value that is not a number
            return 1;
        return int(std::min(std::round(value), MetalLink::kMaximumDrawableSide));
    };
    return {side(drawableSize.width()), side(drawableSize.height())};
}

std::shared_ptr<MetalDrawable> MetalLayer::nextDrawable()
{
    std::shared_ptr<MetalTexture> texture;
    {
        std::lock_guard guard(m_poolLock);
        // A zero or negative size yields no drawable, even though pixelSize alone would turn it
        // into 1.
        if (m_drawableSize.width() <= 0 || m_drawableSize.height() <= 0)
            return nullptr;
        const QSize size = pixelSize(m_drawableSize);
        auto idle = std::find_if(m_pool.begin(), m_pool.end(), [&](const Entry& entry) {
            return !entry.leased && QSize(entry.texture->width(), entry.texture->height()) == size;
        });
        if (idle == m_pool.end()) {
            // Make room by dropping an idle drawable of an old size before growing the pool.
            std::erase_if(m_pool, [&](const Entry& entry) {
                return !entry.leased && QSize(entry.texture->width(), entry.texture->height()) != size;
            });
            // When every slot is leased the caller gets no drawable rather than waiting.
            if (int(m_pool.size()) >= kMaximumDrawableCount)
                return nullptr;
            std::shared_ptr<MetalTexture> created = MetalTexture::create(size.width(), size.height());
            if (!created)
                return nullptr;
            m_pool.push_back({std::move(created), false});
            idle = m_pool.end() - 1;
        }
        idle->leased = true;
        texture = idle->texture;
    }
    // Built after the lock is released. The drawable keeps the layer alive until its texture comes
    // back, which needs the layer to be owned by a shared_ptr.
    return std::make_shared<MetalDrawable>(shared_from_this(), std::move(texture));
}

void MetalLayer::returnTexture(const MetalTexture* texture)
{
    std::lock_guard guard(m_poolLock);
    const QSize size = pixelSize(m_drawableSize);
    for (auto it = m_pool.begin(); it != m_pool.end(); ++it) {
        if (it->texture.get() != texture)
            continue;
        if (QSize(texture->width(), texture->height()) != size)
            m_pool.erase(it);
        else
            it->leased = false;
        return;
    }
}

void MetalLayer::present(const std::shared_ptr<MetalDrawable>& drawable)
{
    // Without a handler the frame is simply dropped.
    if (m_presentationHandler)
        m_presentationHandler(drawable);
}

std::size_t MetalLayer::allocatedBytes() const
{
    std::lock_guard guard(m_poolLock);
    std::size_t bytes = 0;
    // Counts leased and idle textures alike.
    for (const Entry& entry : m_pool)
        bytes += entry.texture->byteCount();
    return bytes;
}

int MetalLayer::allocatedDrawableCount() const
{
    std::lock_guard guard(m_poolLock);
    return int(m_pool.size());
}
