#include "ThumbnailAccumulator_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Hueprobe {

// For each destination index, the source indices it covers and how much of each, summing to 1.
std::vector<std::vector<ThumbnailAccumulator::Contribution>> ThumbnailAccumulator::coverage(int sourceLength, int targetLength)
{
    std::vector<std::vector<Contribution>> out(static_cast<std::size_t>(targetLength));
    const double step = double(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double from = i * step;
        const double to = std::min(double(sourceLength), (i + 1) * step);
        for (int s = int(from); s < sourceLength && s < to; ++s) {
            const double part = std::min(to, s + 1.0) - std::max(from, double(s));
            if (part > 0)
                out[std::size_t(i)].push_back({s, float(part / step)});
        }
    }
    return out;
}

ThumbnailAccumulator::ThumbnailAccumulator(QSize sourceSize, QSize targetSize)
    : m_target(targetSize)
    , m_rows(coverage(sourceSize.height(), targetSize.height()))
    , m_rowsOfSource(std::size_t(sourceSize.height()))
    , m_sums(std::size_t(targetSize.width()) * targetSize.height() * 4, 0.0f)
{
    for (const auto& column : coverage(sourceSize.width(), targetSize.width())) {
        m_columns.insert(m_columns.end(), column.begin(), column.end());
        m_columnEnd.push_back(m_columns.size());
    }
    for (int y = 0; y < targetSize.height(); ++y) {
        for (const Contribution& c : m_rows[std::size_t(y)])
            m_rowsOfSource[std::size_t(c.index)].push_back({y, c.weight});
    }
}

ThumbnailAccumulator::Band::Band(ThumbnailAccumulator& owner, int firstTarget, int lastTarget)
    : m_owner(owner)
    , m_firstTarget(firstTarget)
    , m_lastTarget(lastTarget)
    , m_firstSource(owner.m_rows[std::size_t(firstTarget)].front().index)
    , m_endSource(owner.m_rows[std::size_t(lastTarget - 1)].back().index + 1)
    , m_across(std::size_t(owner.m_target.width()) * 4)
{
}

void ThumbnailAccumulator::Band::addRow(int sourceY, const std::uint8_t* rgba)
{
    const auto& targets = m_owner.m_rowsOfSource[std::size_t(sourceY)];
    if (targets.empty())
        return;
    const int width = m_owner.m_target.width();
    const Contribution* columns = m_owner.m_columns.data();
    // Premultiplied sums: the row reduced across, then added into its destination rows. Each
    // channel is r += (weight * alpha) * value in this order, whether four at a time or one by one.
    std::size_t c = 0;
    for (int x = 0; x < width; ++x) {
        const std::size_t end = m_owner.m_columnEnd[std::size_t(x)];
#if defined(__SSE2__)
        __m128 sum = _mm_setzero_ps();
        const __m128i zero = _mm_setzero_si128();
        for (; c < end; ++c) {
            const Contribution& k = columns[c];
            std::uint32_t pixel;
            std::memcpy(&pixel, rgba + 4 * std::size_t(k.index), 4);
            const float w = k.weight * float(pixel >> 24 & 0xff);
            // The alpha lane takes 1, so that it sums the weights themselves.
            const __m128i bytes = _mm_cvtsi32_si128(int((pixel & 0x00ffffffu) | 0x01000000u));
            const __m128 values = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w), values));
        }
        _mm_storeu_ps(&m_across[std::size_t(4 * x)], sum);
#else
        float r = 0, g = 0, b = 0, a = 0;
        for (; c < end; ++c) {
            const Contribution& k = columns[c];
            const std::uint8_t* p = rgba + 4 * std::size_t(k.index);
            const float w = k.weight * p[3];
            r += w * p[0];
            g += w * p[1];
            b += w * p[2];
            a += w;
        }
        float* out = &m_across[std::size_t(4 * x)];
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
#endif
    }
    for (const Contribution& t : targets) {
        if (t.index < m_firstTarget || t.index >= m_lastTarget)
            continue;
        float* row = &m_owner.m_sums[std::size_t(t.index) * width * 4];
        for (std::size_t i = 0; i < m_across.size(); ++i)
            row[i] += t.weight * m_across[i];
    }
}

QImage ThumbnailAccumulator::result(const QColorSpace& colorSpace) const
{
    QImage out(m_target, QImage::Format_RGBA8888);
    out.setColorSpace(colorSpace);
    // std::lround, clamped to a byte, without the call: the integer part of a float and the rest
    // are exact, and the values are never negative.
    const auto byte = [](float v) {
        if (!(v > 0))
            return uchar(0);
        if (v >= 255)
            return uchar(255);
        const int whole = int(v);
        return uchar(whole + (v - float(whole) >= 0.5f ? 1 : 0));
    };
    for (int y = 0; y < m_target.height(); ++y) {
        uchar* line = out.scanLine(y);
        const float* row = &m_sums[std::size_t(y) * m_target.width() * 4];
        for (int x = 0; x < m_target.width(); ++x) {
            const float* p = row + 4 * x;
            const float alpha = p[3];
            line[4 * x] = alpha > 0 ? byte(p[0] / alpha) : 0;
            line[4 * x + 1] = alpha > 0 ? byte(p[1] / alpha) : 0;
            line[4 * x + 2] = alpha > 0 ? byte(p[2] / alpha) : 0;
            line[4 * x + 3] = byte(alpha);
        }
    }
    return out;
}

} // namespace Hueprobe
