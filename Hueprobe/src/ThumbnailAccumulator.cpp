#include "ThumbnailAccumulator_p.h"

#include <QSysInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Hueprobe {

namespace {

// How much of source pixel s destination pixel [from, to) covers, as a share of the destination.
float coveredShare(int s, double from, double to, double step)
{
    return float((std::min(to, s + 1.0) - std::max(from, double(s))) / step);
}

// Source pixels handed to the across pass at a time: a row of millions is never held whole.
constexpr int kPiece = 4096;

} // namespace

// For each destination index, the source indices it covers and how much of each, summing to 1.
std::vector<ThumbnailAccumulator::Span> ThumbnailAccumulator::spans(int sourceLength, int targetLength)
{
    std::vector<Span> out(static_cast<std::size_t>(targetLength));
    const double step = double(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double from = i * step;
        const double to = std::min(double(sourceLength), (i + 1) * step);
        Span& span = out[std::size_t(i)];
        span.first = int(from);
        span.end = int(std::min<double>(sourceLength, std::ceil(to)));
        span.firstWeight = coveredShare(span.first, from, to, step);
        span.middleWeight = float(1.0 / step);
        span.lastWeight = coveredShare(span.end - 1, from, to, step);
    }
    return out;
}

ThumbnailAccumulator::ThumbnailAccumulator(QSize sourceSize, QSize targetSize, int keptAlpha)
    : m_target(targetSize)
    , m_sourceWidth(sourceSize.width())
    , m_rowStep(double(sourceSize.height()) / targetSize.height())
    , m_columns(spans(sourceSize.width(), targetSize.width()))
    , m_rows(spans(sourceSize.height(), targetSize.height()))
    , m_sums(std::size_t(targetSize.width()) * targetSize.height() * 4, 0.0f)
    , m_keptAlpha(keptAlpha)
    , m_maxAlpha(keptAlpha > 0 ? std::size_t(targetSize.width()) * targetSize.height() : 0, 0)
{
}

QImage ThumbnailAccumulator::reduced(const QImage& input, QSize size, int keptAlpha)
{
    QImage source = input;
    // RGB32 and ARGB32 are 0xAARRGGBB words: bytes B, G, R, A on a little-endian machine.
    const bool bgra = QSysInfo::ByteOrder == QSysInfo::LittleEndian
        && (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32);
    if (!bgra && source.format() != QImage::Format_RGBA8888 && source.format() != QImage::Format_Indexed8)
        source = source.convertToFormat(QImage::Format_RGBA8888);
    if (source.isNull() || size.isEmpty())
        return {};
    std::array<std::uint8_t, 4 * 256> palette{};
    if (source.format() == QImage::Format_Indexed8) {
        const QList<QRgb> table = source.colorTable();
        for (int i = 0; i < table.size() && i < 256; ++i) {
            const QRgb c = table[i];
            palette[std::size_t(4 * i)] = std::uint8_t(qRed(c));
            palette[std::size_t(4 * i + 1)] = std::uint8_t(qGreen(c));
            palette[std::size_t(4 * i + 2)] = std::uint8_t(qBlue(c));
            palette[std::size_t(4 * i + 3)] = std::uint8_t(qAlpha(c));
        }
    }
    ThumbnailAccumulator accumulator(source.size(), size, keptAlpha);
    Band whole = accumulator.band(0, size.height());
    for (int sy = 0; sy < source.height(); ++sy) {
        const uchar* line = source.constScanLine(sy);
        if (source.format() == QImage::Format_RGBA8888) {
            whole.addRow(sy, line);
            continue;
        }
        whole.addRow(sy, [&](int first, int count, std::uint8_t* out) {
            for (int x = first; x < first + count; ++x, out += 4) {
                if (bgra) {
                    out[0] = line[4 * x + 2];
                    out[1] = line[4 * x + 1];
                    out[2] = line[4 * x];
                    out[3] = line[4 * x + 3];
                } else {
                    std::copy_n(&palette[std::size_t(4 * line[x])], 4, out);
                }
            }
            return out - 4 * std::size_t(count);
        });
    }
    return accumulator.result(input.colorSpace());
}

ThumbnailAccumulator::Band::Band(ThumbnailAccumulator& owner, int firstTarget, int lastTarget)
    : m_owner(owner)
    , m_firstTarget(firstTarget)
    , m_lastTarget(lastTarget)
    , m_firstSource(owner.m_rows[std::size_t(firstTarget)].first)
    , m_endSource(owner.m_rows[std::size_t(lastTarget - 1)].end)
    , m_across(std::size_t(owner.m_target.width()) * 4)
    , m_acrossMaxAlpha(owner.m_keptAlpha > 0 ? std::size_t(owner.m_target.width()) : 0)
{
}

void ThumbnailAccumulator::Band::addRow(int sourceY, const std::uint8_t* rgba)
{
    addRow(sourceY, [rgba](int first, int, std::uint8_t*) { return rgba + 4 * std::size_t(first); });
}

void ThumbnailAccumulator::Band::addRow(int sourceY, const RowPixels& pixels)
{
    // The destination rows this source row adds to, and how much: those in this band whose span
    // holds it (at most a few, as rows are only ever reduced).
    const std::vector<Span>& rows = m_owner.m_rows;
    int firstTarget = std::clamp(int(sourceY / m_owner.m_rowStep), m_firstTarget, m_lastTarget);
    while (firstTarget > m_firstTarget && rows[std::size_t(firstTarget - 1)].end > sourceY)
        --firstTarget;
    int endTarget = firstTarget;
    while (endTarget < m_lastTarget && rows[std::size_t(endTarget)].first <= sourceY)
        ++endTarget;
    while (firstTarget < endTarget && rows[std::size_t(firstTarget)].end <= sourceY)
        ++firstTarget;
    if (firstTarget == endTarget)
        return;

    const int width = m_owner.m_target.width();
    const int sourceWidth = m_owner.m_sourceWidth;
    if (m_scratch.empty())
        m_scratch.resize(std::size_t(std::min(sourceWidth, kPiece)) * 4);
    const std::uint8_t* piece = nullptr;
    int pieceFirst = 0;
    int pieceEnd = 0;
    // Premultiplied sums: the row reduced across, then added into its destination rows. Each
    // channel is r += (weight * alpha) * value in this order, whether four at a time or one by one.
    const auto pixelAt = [&](int s) {
        if (s >= pieceEnd || s < pieceFirst) {
            pieceFirst = s;
            pieceEnd = std::min(sourceWidth, s + kPiece);
            piece = pixels(pieceFirst, pieceEnd - pieceFirst, m_scratch.data());
        }
        return piece + 4 * std::size_t(s - pieceFirst);
    };
    const bool keepsAlpha = m_owner.m_keptAlpha > 0;
    for (int x = 0; x < width; ++x) {
        const Span& span = m_owner.m_columns[std::size_t(x)];
        std::uint8_t maxAlpha = 0;
#if defined(__SSE2__)
        __m128 sum = _mm_setzero_ps();
        const __m128i zero = _mm_setzero_si128();
        const auto add = [&](const std::uint8_t* p, float weight) {
            std::uint32_t pixel;
            std::memcpy(&pixel, p, 4);
            const std::uint8_t alpha = std::uint8_t(pixel >> 24);
            maxAlpha = std::max(maxAlpha, alpha);
            const float w = weight * float(alpha);
            // The alpha lane takes 1, so that it sums the weights themselves.
            const __m128i bytes = _mm_cvtsi32_si128(int((pixel & 0x00ffffffu) | 0x01000000u));
            const __m128 values = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w), values));
        };
#else
        float r = 0, g = 0, b = 0, a = 0;
        const auto add = [&](const std::uint8_t* p, float weight) {
            maxAlpha = std::max(maxAlpha, p[3]);
            const float w = weight * p[3];
            r += w * p[0];
            g += w * p[1];
            b += w * p[2];
            a += w;
        };
#endif
        // The first and last source pixels may be covered in part; those between are whole and
        // taken a piece at a time without a check per pixel.
        add(pixelAt(span.first), span.firstWeight);
        for (int s = span.first + 1; s < span.end - 1;) {
            const std::uint8_t* p = pixelAt(s);
            const int stop = std::min(span.end - 1, pieceEnd);
            for (; s < stop; ++s, p += 4)
                add(p, span.middleWeight);
        }
        if (span.end - 1 > span.first)
            add(pixelAt(span.end - 1), span.lastWeight);
        if (keepsAlpha)
            m_acrossMaxAlpha[std::size_t(x)] = maxAlpha;
#if defined(__SSE2__)
        _mm_storeu_ps(&m_across[std::size_t(4 * x)], sum);
#else
        float* out = &m_across[std::size_t(4 * x)];
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
#endif
    }
    for (int t = firstTarget; t < endTarget; ++t) {
        const float weight = rows[std::size_t(t)].weight(sourceY);
        float* row = &m_owner.m_sums[std::size_t(t) * width * 4];
        for (std::size_t i = 0; i < m_across.size(); ++i)
            row[i] += weight * m_across[i];
        if (keepsAlpha && weight > 0) {
            std::uint8_t* maxRow = &m_owner.m_maxAlpha[std::size_t(t) * width];
            for (int x = 0; x < width; ++x)
                maxRow[x] = std::max(maxRow[x], m_acrossMaxAlpha[std::size_t(x)]);
        }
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
            if (m_keptAlpha > 0 && line[4 * x + 3] < m_keptAlpha
                && m_maxAlpha[std::size_t(y) * m_target.width() + x] >= m_keptAlpha)
                line[4 * x + 3] = uchar(m_keptAlpha);
        }
    }
    return out;
}

} // namespace Hueprobe
