/*
 * Finds an image's dominant colours either by counting exact colours or by k-means clustering. The
 * counting path shrinks the image to a pixel budget set by the quality and counts the 24-bit
 * colours of its opaque enough pixels. It keeps the frequent ones, sorts them, folds near colours
 * in Lab into ones already kept, and turns the top eight into shares. The clustering path counts
 * the distinct colours of all visible pixels, seeds eight means far apart in Lab, and refines them
 * by weighted passes. averageColor gives the alpha-weighted mean.
 */
#include "Hueprobe/DominantColors.h"

#include "Hueprobe/ColorDifference.h"
#include "Hueprobe/ColorSpaces.h"

#include "Rounding_p.h"
#include "ThumbnailAccumulator_p.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Hueprobe {

using platform::PlatformColor;

namespace {

// Merging compares each candidate with every colour kept so far, so only this many of the most
// frequent colours go on to it.
constexpr std::size_t kCandidateLimit = 500;
// Shares are given for at most this many merged colours.
constexpr std::size_t kResultLimit = 8;
// A candidate whose CIE76 distance (rounded to two places) to a kept colour is below this joins
// that colour.
constexpr double kMergeDistance = 10.0;
// The clustering path always returns this many colours, repeating means when fewer are distinct.
constexpr int kMeansCount = 8;

// A colour and the sum of the weights added for it, which is its pixel count when every weight is
// 1.
struct CountedColor {
    std::uint32_t key; // 0xRRGGBB
    std::uint32_t count;
};

// Distinct colours of the opaque enough pixels in the order they are first met (row by row), so
// equal counts always come out in the same order.
class ColorCounter {
public:
    // The table size is the smallest power of two from 64 that is at least twice the expected
    // count, so masking works as a modulo: an expected 100 gives 256 slots.
    explicit ColorCounter(std::size_t expected)
    {
        std::size_t size = 64;
        while (size < expected * 2)
            size *= 2;
        m_slots.assign(size, kEmpty);
        m_mask = size - 1;
    }

    void add(std::uint32_t key, std::uint32_t weight = 1)
    {
        // The product wraps in 32 bits and is masked to the table; a taken slot with another key
        // moves the search to the next slot.
        std::size_t slot = (key * 2654435761u) & m_mask;
        while (true) {
            const std::uint32_t index = m_slots[slot];
            if (index == kEmpty) {
                // The table is kept at most half full so probing stays short. On reaching that it
                // doubles, and the insert starts over because the free slot found belongs to the
                // old layout.
                if (m_colors.size() * 2 >= m_slots.size()) {
                    grow();
                    add(key, weight);
                    return;
                }
                // Slots hold indexes into m_colors, so colours stay in the order they were first
                // met whatever the table does.
                m_slots[slot] = std::uint32_t(m_colors.size());
                m_colors.push_back({key, weight});
                return;
            }
            if (m_colors[index].key == key) {
                m_colors[index].count += weight;
                return;
            }
            slot = (slot + 1) & m_mask;
        }
    }

    const std::vector<CountedColor>& colors() const { return m_colors; }

private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

    // Doubles the table and places every index again by its key's hash; m_colors is untouched, so
    // order and counts stay.
    void grow()
    {
        m_slots.assign(m_slots.size() * 2, kEmpty);
        m_mask = m_slots.size() - 1;
        for (std::uint32_t i = 0; i < m_colors.size(); ++i) {
            std::size_t slot = (m_colors[i].key * 2654435761u) & m_mask;
            while (m_slots[slot] != kEmpty)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = i;
        }
    }

    std::vector<std::uint32_t> m_slots;
    std::size_t m_mask = 0;
    std::vector<CountedColor> m_colors;
};

// An image already in RGBA8888 is returned as it is; forEachPixel needs four bytes per pixel in R,
// G, B, A order.
QImage rgba8888(const QImage& image)
{
    return image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
}

template <class Visit>
void forEachPixel(const QImage& rgba, Visit&& visit)
{
    // Rows are reached through constScanLine because a row may be padded past width × 4 bytes.
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* p = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x, p += 4)
            visit(p[0], p[1], p[2], p[3]);
    }
}

PlatformColor colorOfKey(std::uint32_t key)
{
    // Unpacks 0xRRGGBB into opaque components from 0 to 1: 0xFF8000 gives 1.0, 128/255 and 0.
    return {((key >> 16) & 0xff) / 255.0, ((key >> 8) & 0xff) / 255.0, (key & 0xff) / 255.0, 1.0};
}

void sortByFrequency(std::vector<ColorFrequency>& entries)
{
    // A stable sort keeps first-met order among equal frequencies.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ColorFrequency& l, const ColorFrequency& r) { return l.frequency() > r.frequency(); });
}

} // namespace

// best has no budget, so the image keeps its size.
std::optional<double> pixelBudget(DominantColorQuality quality)
{
    switch (quality) {
    case DominantColorQuality::low:
        return 1'000;
    case DominantColorQuality::fair:
        return 10'000;
    case DominantColorQuality::high:
        return 100'000;
    case DominantColorQuality::best:
        break;
    }
    return std::nullopt;
}

// Passes of assignment and update in kMeansColors; best takes 20.
int kMeansPasses(DominantColorQuality quality)
{
    switch (quality) {
    case DominantColorQuality::low:
        return 1;
    case DominantColorQuality::fair:
        return 10;
    case DominantColorQuality::high:
        return 15;
    case DominantColorQuality::best:
        break;
    }
    return 20;
}

// Candidates arrive sorted by descending frequency, so each candidate can join only a more
// frequent colour kept before it, the nearest one. A candidate 10 or more from every kept colour
// is kept itself.
std::vector<ColorFrequency> mergeNearColors(const std::vector<ColorFrequency>& candidates)
{
    std::vector<ColorFrequency> kept;
    std::vector<Lab> keptLab;
    for (const ColorFrequency& candidate : candidates) {
        const Lab candidateLab = lab(candidate.color());
        std::size_t nearest = 0;
        double nearestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < keptLab.size(); ++i) {
            const double distance = roundedToPlaces(cie76(keptLab[i], candidateLab), 2);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = i;
            }
        }
        if (!kept.empty() && nearestDistance < kMergeDistance) {
            kept[nearest].setFrequency(kept[nearest].frequency() + 1.0);
        } else {
            kept.push_back(candidate);
            keptLab.push_back(candidateLab);
        }
    }
    return kept;
}

// Only the first eight kept colours are sorted again and given as shares of their own total, each
// share rounded up to hundredths.
std::vector<ColorFrequency> dominantShares(const std::vector<ColorFrequency>& kept)
{
    std::vector<ColorFrequency> top(kept.begin(), kept.begin() + std::min(kept.size(), kResultLimit));
    sortByFrequency(top);
    double total = 0;
    for (const ColorFrequency& entry : top)
        total += entry.frequency();
    std::vector<ColorFrequency> shares;
    shares.reserve(top.size());
    for (const ColorFrequency& entry : top) {
        const double f = entry.frequency();
        // 100 / (total / f) is the percentage, and the ceiling is taken at hundredths of the
        // fraction: f = 30 of total 90 gives 33.33 %, ceil(33.33) / 100 = 0.34.
        shares.emplace_back(entry.color(), std::ceil(((100 / (total / f)) / 100) * 100) / 100);
    }
    return shares;
}

QSize reducedSize(QSize size, DominantColorQuality quality)
{
    const double w = size.width();
    const double h = size.height();
    const std::optional<double> budget = pixelBudget(quality);
    if (size.isEmpty() || !budget || *budget >= w * h)
        return size;
    // Both sides are divided by the same factor so their product is about the budget: 4000 × 3000
    // at budget 10,000 gives r = √1200 ≈ 34.64, so 115.47 × 86.60, kept as 115 × 86.
    const double r = std::sqrt(w * h / *budget);
    double W = w / r;
    double H = h / r;
    // A very thin image would get a side under one pixel. That side becomes 1 and the other keeps
    // at most the budget: 50,000 × 2 at budget 1,000 gives r = 10 and H = 0.2, so 1000 × 1.
    if (W < 1) {
        W = 1;
        H = std::min(h, *budget);
    } else if (H < 1) {
        H = 1;
        W = std::min(w, *budget);
    }
    // Whole pixels, never above the budget; a side a rounding error below a whole number keeps it.
    constexpr double kSlack = 1e-9;
    return {std::max(1, int(W * (1 + kSlack))), std::max(1, int(H * (1 + kSlack)))};
}

std::vector<ColorFrequency> dominantColorFrequencies(const QImage& image, DominantColorQuality quality)
{
    if (image.isNull())
        throw ImageColorException(ImageColorError::cgImageFailure);
    // Every source pixel is averaged into the reduced one it falls in, so that a reader can reduce
    // rows as it decodes them and give the very same pixels.
    const QSize size = reducedSize(image.size(), quality);
    // A full-size image is only converted; a smaller target is averaged down by
    // ThumbnailAccumulator with the same alpha cut as the counting below.
    const QImage pixels = size == image.size() ? rgba8888(image) : ThumbnailAccumulator::reduced(image, size, kCountedAlpha);
    if (pixels.isNull())
        throw ImageColorException(ImageColorError::cgImageFailure);

    const double W = size.width();
    const double H = size.height();
    // The reduced pixel count is the most distinct colours there can be.
    ColorCounter counter(std::size_t(W * H));
    forEachPixel(pixels, [&](uchar r, uchar g, uchar b, uchar a) {
        // Alpha is dropped from the key, so equal colours at different opacities count together.
        if (a >= kCountedAlpha)
            counter.add(std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b);
    });

    // A colour must cover more than one ten-thousandth of the pixels, truncated: 100,000 pixels
    // gives 10, so 11 or more. Under 10,000 pixels the threshold is 0 and every counted colour
    // passes.
    const double threshold = std::trunc(W * H * 0.0001);
    std::vector<ColorFrequency> candidates;
    for (const CountedColor& counted : counter.colors()) {
        if (counted.count > threshold)
            candidates.emplace_back(colorOfKey(counted.key), counted.count);
    }
    // An image of many rare colours (noise) still has colours.
    if (candidates.empty()) {
        for (const CountedColor& counted : counter.colors())
            candidates.emplace_back(colorOfKey(counted.key), counted.count);
    }
    // Sorting comes before the cut so the 500 most frequent colours are the ones kept.
    sortByFrequency(candidates);
    if (candidates.size() > kCandidateLimit)
        candidates.erase(candidates.begin() + kCandidateLimit, candidates.end());

    return dominantShares(mergeNearColors(candidates));
}

std::vector<PlatformColor> kMeansColors(const QImage& image, int passes)
{
    // Clustering works on the distinct colours weighted by their pixel counts, not on every pixel.
    const QImage pixels = rgba8888(image);
    // The table starts sized for at most 2^20 colours and grows beyond that if needed.
    ColorCounter counter(std::min<std::size_t>(std::size_t(pixels.width()) * pixels.height(), 1u << 20));
    forEachPixel(pixels, [&](uchar r, uchar g, uchar b, uchar a) {
        // Here any pixel with alpha above zero counts, unlike the counting path's kCountedAlpha.
        if (a > 0)
            counter.add(std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b);
    });
    const std::vector<CountedColor>& colors = counter.colors();
    // An image with no visible pixel gives eight opaque blacks.
    if (colors.empty())
        return std::vector<PlatformColor>(kMeansCount, PlatformColor{0, 0, 0, 1});

    std::vector<Lab> points;
    std::vector<double> weights;
    points.reserve(colors.size());
    weights.reserve(colors.size());
    std::size_t mostFrequent = 0;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const std::uint32_t key = colors[i].key;
        points.push_back(exactLabFromBytes(int(key >> 16 & 0xff), int(key >> 8 & 0xff), int(key & 0xff)));
        weights.push_back(colors[i].count);
        // The strict comparison keeps the first-met colour among equal top counts.
        if (colors[i].count > colors[mostFrequent].count)
            mostFrequent = i;
    }
    // Squared distance orders colours the same way as CIE76, so no square root is taken.
    const auto distance2 = [](const Lab& l, const Lab& r) {
        return (l.L - r.L) * (l.L - r.L) + (l.a - r.a) * (l.a - r.a) + (l.b - r.b) * (l.b - r.b);
    };

    // Maximin seeds: the most frequent colour, then each time the colour farthest from every seed
    // so far. With fewer distinct colours than means, the seeds repeat in order.
    std::vector<Lab> means{points[mostFrequent]};
    // Holds each point's squared distance to its nearest seed so far.
    std::vector<double> nearestSeed(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        nearestSeed[i] = distance2(points[i], means[0]);
    while (means.size() < std::size_t(kMeansCount)) {
        std::size_t farthest = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (nearestSeed[i] > nearestSeed[farthest])
                farthest = i;
        }
        // When every point sits on a seed, no new colour is left, so seeding stops with fewer than
        // eight.
        if (nearestSeed[farthest] == 0)
            break;
        means.push_back(points[farthest]);
        for (std::size_t i = 0; i < points.size(); ++i)
            nearestSeed[i] = std::min(nearestSeed[i], distance2(points[i], means.back()));
    }
    const std::size_t distinctMeans = means.size();
    // Three distinct seeds A, B, C become A B C A B C A B.
    for (std::size_t i = 0; means.size() < std::size_t(kMeansCount); ++i)
        means.push_back(means[i % distinctMeans]);

    std::vector<std::size_t> assignment(points.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            std::size_t best = 0;
            double bestDistance = distance2(points[i], means[0]);
            // Only distinct means are compared, so copies never take points.
            for (std::size_t m = 1; m < distinctMeans; ++m) {
                const double d = distance2(points[i], means[m]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = m;
                }
            }
            assignment[i] = best;
        }
        std::vector<Lab> sums(distinctMeans);
        std::vector<double> totals(distinctMeans, 0);
        for (std::size_t i = 0; i < points.size(); ++i) {
            Lab& sum = sums[assignment[i]];
            // Weighting by pixel count makes each mean equal to the mean over all the cluster's
            // pixels.
            sum.L += points[i].L * weights[i];
            sum.a += points[i].a * weights[i];
            sum.b += points[i].b * weights[i];
            totals[assignment[i]] += weights[i];
        }
        // An emptied cluster keeps its mean.
        for (std::size_t m = 0; m < distinctMeans; ++m) {
            if (totals[m] > 0)
                means[m] = {sums[m].L / totals[m], sums[m].a / totals[m], sums[m].b / totals[m]};
        }
        // Copies are refreshed from their originals after each update, keeping the repeating
        // pattern.
        for (std::size_t m = distinctMeans; m < means.size(); ++m)
            means[m] = means[m % distinctMeans];
    }

    std::vector<PlatformColor> result;
    result.reserve(means.size());
    for (const Lab& mean : means) {
        int r = 0, g = 0, b = 0;
        bytesFromExactLab(mean, r, g, b);
        result.push_back({r / 255.0, g / 255.0, b / 255.0, 1.0});
    }
    return result;
}

std::vector<PlatformColor> dominantColors(const QImage& image, DominantColorQuality quality,
                                          DominantColorAlgorithm algorithm)
{
    if (algorithm == DominantColorAlgorithm::kMeansClustering) {
        if (image.isNull())
            throw ImageColorException(ImageColorError::ciImageFailure);
        return kMeansColors(image, kMeansPasses(quality));
    }
    std::vector<PlatformColor> colors;
    for (const ColorFrequency& entry : dominantColorFrequencies(image, quality))
        colors.push_back(entry.color());
    return colors;
}

// Colours are weighted by alpha, and alpha is averaged over all pixels. One opaque red pixel
// beside one transparent pixel gives red 255 and alpha 127.5, which rounds to 128.
PlatformColor averageColor(const QImage& image)
{
    if (image.isNull())
        throw ImageColorException(ImageColorError::ciImageFailure);
    const QImage pixels = rgba8888(image);
    double red = 0, green = 0, blue = 0, alpha = 0;
    forEachPixel(pixels, [&](uchar r, uchar g, uchar b, uchar a) {
        red += double(r) * a;
        green += double(g) * a;
        blue += double(b) * a;
        alpha += a;
    });
    const double count = double(pixels.width()) * pixels.height();
    const auto byte = [](double v) { return std::clamp(std::nearbyint(v), 0.0, 255.0) / 255.0; };
    // A fully transparent image gives transparent black instead of dividing by zero.
    if (alpha == 0)
        return {0, 0, 0, 0};
    return {byte(red / alpha), byte(green / alpha), byte(blue / alpha), byte(alpha / count)};
}

} // namespace Hueprobe
