#pragma once

#include <QColorSpace>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace Hueprobe {

// Area average of an image into a smaller size, fed one source row at a time so that a decoder
// never needs the whole image: each pixel weighted by its alpha, the result 8-bit RGBA (not
// premultiplied). Every destination pixel's sums are taken in one fixed order (source rows top to
// bottom), so the same bytes come out on every run, however the rows are shared among threads.
class ThumbnailAccumulator {
public:
    ThumbnailAccumulator(QSize sourceSize, QSize targetSize);

    // The destination rows [first, last) and the source rows that add into them. Bands with
    // disjoint destination rows may be fed from different threads at the same time; one band is
    // fed from one thread.
    class Band {
    public:
        int firstSourceRow() const { return m_firstSource; }
        int endSourceRow() const { return m_endSource; }
        // One source row of sourceSize.width() pixels, 8-bit RGBA; rows in increasing order.
        void addRow(int sourceY, const std::uint8_t* rgba);

    private:
        friend class ThumbnailAccumulator;
        Band(ThumbnailAccumulator& owner, int firstTarget, int lastTarget);

        ThumbnailAccumulator& m_owner;
        int m_firstTarget;
        int m_lastTarget;
        int m_firstSource;
        int m_endSource;
        std::vector<float> m_across;
    };

    Band band(int firstTarget, int lastTarget) { return Band(*this, firstTarget, lastTarget); }
    QSize targetSize() const { return m_target; }
    QImage result(const QColorSpace& colorSpace) const;

private:
    struct Contribution {
        int index;
        float weight;
    };
    static std::vector<std::vector<Contribution>> coverage(int sourceLength, int targetLength);

    QSize m_target;
    std::vector<Contribution> m_columns;  // every destination column's source columns, in order
    std::vector<std::size_t> m_columnEnd; // where each destination column's list ends in m_columns
    std::vector<std::vector<Contribution>> m_rows;         // every destination row's source rows
    std::vector<std::vector<Contribution>> m_rowsOfSource; // destination rows each source row adds to
    std::vector<float> m_sums;
};

} // namespace Hueprobe
