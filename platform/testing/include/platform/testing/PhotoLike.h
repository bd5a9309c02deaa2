#pragma once

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace platform::testing {

// Sky, sea and sand in soft gradients with fine grain, as a photo has: averaging or resampling
// it differently shifts the colours counted, so it tells apart ways of reducing an image.
// Header-only, so that benchmarks use it too.
inline QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            const double t = double(y) / height;
            const double u = double(x) / width;
            int r, g, b;
            if (t < 0.45) { // sky
                r = int(80 + 60 * t + 20 * u);
                g = int(150 + 60 * t);
                b = int(200 + 40 * t);
            } else if (t < 0.8) { // sea
                r = int(30 + 30 * u);
                g = int(110 + 40 * (t - 0.45));
                b = int(150 + 30 * u);
            } else { // sand
                r = int(220 - 30 * (t - 0.8));
                g = int(190 - 20 * u);
                b = 140;
            }
            image.setPixel(x, y, qRgb(std::clamp(r + grain, 0, 255), std::clamp(g + grain, 0, 255), std::clamp(b + grain, 0, 255)));
        }
    }
    return image;
}

} // namespace platform::testing
