#pragma once

#include <Tincture/Tincture.h>
#include <platform/PlatformColor.h>

#include <vector>

// Brings a platform colour into the renderer's colour values: rgb is (255 r, 255 g, 255 b, a),
// then converted to space. A colour with a non-finite component cannot be matched into sRGB and
// becomes the zero vector tagged with space (not converted). Callable from any thread.
Tincture tinctureFromPlatformColor(const platform::PlatformColor& color, Tincture::Space space);

// Each colour of the list brought over as above, in order.
std::vector<Tincture> tincturesFromPlatformColors(const std::vector<platform::PlatformColor>& colors,
                                                  Tincture::Space space);
