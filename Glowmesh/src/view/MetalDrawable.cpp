/*
 * Ties a leased texture to its layer. Destruction hands the texture back to the layer's pool, and
 * present() passes a shared owner to the layer.
 */
#include "MetalDrawable_p.h"

#include "Glowmesh/MetalLayer.h"
#include "MetalTexture_p.h"

MetalDrawable::MetalDrawable(std::shared_ptr<MetalLayer> layer, std::shared_ptr<MetalTexture> texture)
    : m_layer(std::move(layer))
    , m_texture(std::move(texture))
{
}

MetalDrawable::~MetalDrawable()
{
    m_layer->returnTexture(m_texture.get());
}

void MetalDrawable::present()
{
    m_layer->present(shared_from_this());
}
