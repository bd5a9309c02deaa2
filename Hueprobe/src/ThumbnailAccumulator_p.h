#pragma once

#include <QColorSpace>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace Hueprobe {

// Area average of an image into a smaller size, fed one source row at a time so that a decoder
// never needs the whole image: each pixel weighted by its alpha, the result 8-bit RGBA (not
// premultiplied). Rows are added top to bottom; the sums are taken in one fixed order, so the same
// bytes come out on every run.
class ThumbnailAccumulator {
public:
    ThumbnailAccumulator(QSize sourceSize, QSize targetSize);

    // One source row of sourceSize.width() pixels, 8-bit RGBA.
    void addRow(int sourceY, const std::uint8_t* rgba);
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
    std::vector<std::vector<Contribution>> m_rowsOfSource; // destination rows each source row adds to
    std::vector<float> m_across;
    std::vector<float> m_sums;
};

} // namespace Hueprobe
