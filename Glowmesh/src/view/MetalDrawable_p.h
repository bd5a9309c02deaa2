#pragma once

#include <memory>

class MetalLayer;
class MetalTexture;

// One frame's surface, leased from its layer's pool. The lease ends when the last owner lets go
// of the drawable; the texture then goes back to the pool.
class MetalDrawable : public std::enable_shared_from_this<MetalDrawable> {
public:
    MetalDrawable(std::shared_ptr<MetalLayer> layer, std::shared_ptr<MetalTexture> texture);
    ~MetalDrawable();

    MetalDrawable(const MetalDrawable&) = delete;
    MetalDrawable& operator=(const MetalDrawable&) = delete;

    MetalTexture& texture() const { return *m_texture; }

    // Hands the finished frame to the layer, whose view paints it. Main thread only.
    void present();

private:
    std::shared_ptr<MetalLayer> m_layer;
    std::shared_ptr<MetalTexture> m_texture;
};
