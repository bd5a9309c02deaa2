#pragma once

#include <QColorSpace>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <vector>

namespace Hueprobe {

// Area average of an image into a smaller size, fed one source row at a time so that a decoder
// never needs the whole image: each pixel weighted by its alpha, the result 8-bit RGBA (not
// premultiplied). Every destination pixel's sums are taken in one fixed order (source rows top to
// bottom), so the same bytes come out on every run, however the rows are shared among threads.
// What it keeps grows with the destination, never with the source: a source of one pixel by
// millions costs what its thumbnail does.
// A destination pixel that holds a source pixel of at least keptAlpha keeps at least that alpha:
// averaging must not hide the pixels that are opaque enough to be counted behind the transparent
// ones around them (0: alpha as averaged).
class ThumbnailAccumulator {
public:
    ThumbnailAccumulator(QSize sourceSize, QSize targetSize, int keptAlpha = 0);

    // A whole decoded image averaged into size, in any format (converted to 8-bit RGBA where it
    // is not read as it is). Null where the image is, or where converting it found no memory.
    static QImage reduced(const QImage& image, QSize size, int keptAlpha = 0);

    // Pixels [first, first + count) of a source row as 8-bit RGBA: either written into scratch
    // (room for count pixels) or found elsewhere; the pointer returned is where they are.
    using RowPixels = std::function<const std::uint8_t*(int first, int count, std::uint8_t* scratch)>;

    // The destination rows [first, last) and the source rows that add into them. Bands with
    // disjoint destination rows may be fed from different threads at the same time; one band is
    // fed from one thread.
    class Band {
    public:
        int firstSourceRow() const { return m_firstSource; }
        int endSourceRow() const { return m_endSource; }
        // One source row of sourceSize.width() pixels, 8-bit RGBA; rows in increasing order.
        void addRow(int sourceY, const std::uint8_t* rgba);
        // The same, with the row's pixels asked for a piece at a time, in increasing order.
        void addRow(int sourceY, const RowPixels& pixels);

    private:
        friend class ThumbnailAccumulator;
        Band(ThumbnailAccumulator& owner, int firstTarget, int lastTarget);

        ThumbnailAccumulator& m_owner;
        int m_firstTarget;
        int m_lastTarget;
        int m_firstSource;
        int m_endSource;
        std::vector<float> m_across;
        std::vector<std::uint8_t> m_acrossMaxAlpha;
        std::vector<std::uint8_t> m_scratch;
    };

    Band band(int firstTarget, int lastTarget) { return Band(*this, firstTarget, lastTarget); }
    QSize targetSize() const { return m_target; }
    QImage result(const QColorSpace& colorSpace) const;

private:
    // The source pixels [first, end) one destination pixel covers along one axis, and how much of
    // each: the first and the last may be covered in part, the ones between are covered whole.
    struct Span {
        int first;
        int end;
        float firstWeight;
        float middleWeight;
        float lastWeight;
        // The weight of one source pixel of the span.
        float weight(int source) const
        {
            return source == first ? firstWeight : source == end - 1 ? lastWeight : middleWeight;
        }
    };
    static std::vector<Span> spans(int sourceLength, int targetLength);

    QSize m_target;
    int m_sourceWidth;
    double m_rowStep; // source rows per destination row
    std::vector<Span> m_columns;
    std::vector<Span> m_rows;
    std::vector<float> m_sums;
    int m_keptAlpha;
    std::vector<std::uint8_t> m_maxAlpha; // per destination pixel, where keptAlpha is set
};

} // namespace Hueprobe
