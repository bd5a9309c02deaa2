#pragma once

#include "Hueprobe/ColorFrequency.h"

#include "platform/PlatformColor.h"

#include <QImage>
#include <QSize>

#include <exception>
#include <optional>
#include <vector>

namespace Hueprobe {

enum class DominantColorQuality { low, fair, high, best };
enum class DominantColorAlgorithm { iterative, kMeansClustering };

// cgImageDataFailure is part of the error set but nothing raises it.
enum class ImageColorError { ciImageFailure, cgImageFailure, cgImageDataFailure, outputImageFailure };

// Thrown by the extraction functions; carries no text of its own.
class ImageColorException : public std::exception {
public:
    explicit ImageColorException(ImageColorError error)
        : m_error(error)
    {
    }
    ImageColorError error() const { return m_error; }
    const char* what() const noexcept override { return "ImageColorError"; }

private:
    ImageColorError m_error;
};

// The least alpha of a pixel the iterative algorithm counts.
constexpr int kCountedAlpha = 151;

// Pixels the iterative algorithm reduces an image to (none at best: full size), and the k-means
// passes of each quality.
std::optional<double> pixelBudget(DominantColorQuality quality);
int kMeansPasses(DominantColorQuality quality);

// The size the iterative algorithm counts an image of `size` at: within the quality's budget, the
// aspect ratio kept as far as whole pixels allow, every side at least one pixel (a side that
// would be thinner keeps one pixel and the other side takes the rest of the budget). Reducing
// that size again leaves it as it is.
QSize reducedSize(QSize size, DominantColorQuality quality);

// The image's most frequent colours, at most eight, most frequent first, each with its share of
// the returned colours' pixels rounded up to hundredths (so the shares may add up to more than 1).
// An image above the budget is first averaged down to reducedSize(), every source pixel weighed
// by its alpha. Pixels of alpha 150 or less are ignored (a reduced pixel that holds one of more
// counts); an image without others gives an empty list, any other at least one colour: where no
// colour is frequent enough to pass the threshold, every counted colour is a candidate.
// Throws ImageColorException(cgImageFailure) for an empty image. Same image, same result.
// Callable from any thread.
std::vector<ColorFrequency> dominantColorFrequencies(const QImage& image, DominantColorQuality quality);

// iterative: the colours of dominantColorFrequencies; kMeansClustering: eight cluster means in
// L*a*b*, opaque (ciImageFailure for an empty image). Callable from any thread.
std::vector<platform::PlatformColor> dominantColors(const QImage& image, DominantColorQuality quality,
                                                    DominantColorAlgorithm algorithm);

// The eight means of k-means clustering in L*a*b*: deterministic (maximin seeds from the most
// frequent colour), means listed in seed order, alpha 1. Callable from any thread.
std::vector<platform::PlatformColor> kMeansColors(const QImage& image, int passes);

// The area average of the image (colour weighted by alpha), as 8-bit components.
// Throws ImageColorException(ciImageFailure) for an empty image. Callable from any thread.
platform::PlatformColor averageColor(const QImage& image);

// The iterative algorithm's later steps on their own, for callers that count elsewhere.
// Candidates most frequent first (frequency = pixel count) in, kept entries out: a candidate whose
// rounded CIE76 difference to its nearest kept entry (the earlier one on a tie) is below 10 adds
// 1 to that entry and is dropped; the others are kept in order.
std::vector<ColorFrequency> mergeNearColors(const std::vector<ColorFrequency>& candidates);
// The first eight kept entries, sorted by frequency (stable), with their shares rounded up.
std::vector<ColorFrequency> dominantShares(const std::vector<ColorFrequency>& kept);

} // namespace Hueprobe
