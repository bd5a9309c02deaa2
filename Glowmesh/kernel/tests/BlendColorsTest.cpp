/*
 * Renders frames through three kernel paths and checks them in four ways: against an independent
 * double-precision L*a*b*-to-sRGB conversion, against each other within one level per channel,
 * once for each Highway instruction set the machine supports, and threaded against inline byte for
 * byte. Frame owns a padded byte buffer that render fills by dispatching on Kernel. makeUniforms,
 * paletteUniforms and randomUniforms build the parameters, and expectFastMatchesScalar is the
 * shared comparison. The per-target test narrows Highway's dispatch and must reset it before
 * returning, because later tests in the same process would otherwise run on one target only.
 */
#include <GlowmeshKernel/BlendColors.h>
#include <GlowmeshKernel/KernelScheduler.h>

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Every byte starts as this value; pixels overwrite it and the padding must keep it.
constexpr std::uint8_t kPadding = 0xCD;
// Three RGBA pixels' worth of bytes after each row.
constexpr int kPaddingBytes = 12;

// A frame with padding after every row, so a kernel that writes past a row's end shows.
struct Frame {
    int width = 0;
    int height = 0;
    // For example, a width of 13 gives 13 * 4 + 12 = 64 bytes per row.
    std::ptrdiff_t stride = 0;
    std::vector<std::uint8_t> bytes;

    Frame(int w, int h)
        : width(w)
        , height(h)
        , stride(std::ptrdiff_t(w) * 4 + kPaddingBytes)
        , bytes(std::size_t(stride) * h, kPadding)
    {
    }
    // Points into bytes, so the buffer is only usable while this Frame lives and bytes is not
    // resized.
    RgbaBuffer buffer() { return {bytes.data(), width, height, stride}; }
    std::array<int, 4> pixel(int x, int y) const
    {
        // No bounds check; callers keep x in [0, width) and y in [0, height).
        const std::uint8_t* p = bytes.data() + y * stride + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Looks only at the bytes after each row's last pixel, not at the pixels themselves.
    bool paddingIntact() const
    {
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < kPaddingBytes; ++i)
                if (bytes[y * stride + width * 4 + i] != kPadding)
                    return false;
        return true;
    }
};

// FastInline runs the same fast kernel on a scheduler with no workers.
enum class Kernel { Scalar, Fast, FastInline };

std::string kernelName(Kernel k)
{
    switch (k) {
    case Kernel::Scalar: return "scalar";
    case Kernel::Fast: return "fast";
    case Kernel::FastInline: return "fast-inline";
    }
    // Only reached for a value outside the enumerators; it also keeps compilers from warning about
    // falling off the end.
    return {};
}

Frame render(Kernel kernel, const Uniforms& u, int w, int h)
{
    Frame f(w, h);
    switch (kernel) {
    case Kernel::Scalar: blend_colors_scalar(u, f.buffer()); break;
    case Kernel::Fast: blend_colors(u, f.buffer()); break;
    case Kernel::FastInline: {
        // With zero workers, parallelFor finds m_workers empty and runs every chunk on this thread
        // in order; the scheduler is destroyed at the end of the case with nothing to join.
        KernelScheduler inlineScheduler(0);
        blend_colors(u, f.buffer(), inlineScheduler);
        break;
    }
    }
    return f;
}

constexpr std::array kAllKernels = {Kernel::Scalar, Kernel::Fast, Kernel::FastInline};

Uniforms makeUniforms(std::vector<std::pair<Uniforms::Float2, Uniforms::Float4>> stops, float bias = 0.01f,
                      float power = 4.0f, float noise = 0.0f)
{
    Uniforms u{};
    // pointCount keeps the full vector size even past COLOR_SLOT, while only the first COLOR_SLOT
    // stops are copied and the rest of u stays value-initialised to zero.
    u.pointCount = static_cast<std::int32_t>(stops.size());
    u.bias = bias;
    u.power = power;
    u.noise = noise;
    for (std::size_t i = 0; i < stops.size() && i < Uniforms::COLOR_SLOT; ++i) {
        u.point(int(i)) = stops[i].first;
        u.color(int(i)) = stops[i].second;
    }
    return u;
}

// Independent double-precision L*a*b* (D65) to 8-bit sRGB with per-channel clamping.
std::array<int, 4> expectedRgba(Uniforms::Float4 lab)
{
    // Inverse of the L*a*b* f function: cubic above t³ = 0.008856, linear with slope 7.787 below.
    auto finv = [](double t) { return t * t * t > 0.008856 ? t * t * t : (t - 16.0 / 116.0) / 7.787; };
    const double fy = (lab.x + 16.0) / 116.0;
    // D65 white point with Y = 1.
    const double x = 0.95047 * finv(lab.y / 500.0 + fy);
    const double y = finv(fy);
    const double z = 1.08883 * finv(fy - lab.z / 200.0);
    const double linear[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                              0.0557 * x - 0.2040 * y + 1.0570 * z};
    auto unorm = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    std::array<int, 4> out{};
    for (int c = 0; c < 3; ++c) {
        const double v = linear[c];
        // sRGB transfer curve; for example linear 0.5 gives 1.055 * 0.5^(1/2.4) - 0.055 ≈ 0.735,
        // which is 188 after scaling by 255 and rounding.
        out[c] = unorm(v > 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v);
    }
    // Opacity gets only the clamp and rounding, no transfer curve.
    out[3] = unorm(lab.w);
    return out;
}

// Largest per-channel difference in 8-bit levels, alpha included.
int maxChannelDifference(std::array<int, 4> a, std::array<int, 4> b)
{
    int d = 0;
    for (int c = 0; c < 4; ++c)
        d = std::max(d, std::abs(a[c] - b[c]));
    return d;
}

// The 8-stop palette the benchmark and the llvmpipe peer use.
Uniforms paletteUniforms(float noise)
{
    return makeUniforms({{{0.10f, 0.08f}, {32.0f, 20.0f, -60.0f, 1.00f}},
                         {{0.85f, 0.15f}, {65.0f, 55.0f, -5.0f, 1.00f}},
                         {{0.45f, 0.35f}, {72.0f, 30.0f, 65.0f, 1.00f}},
                         {{0.15f, 0.55f}, {60.0f, -40.0f, -10.0f, 0.90f}},
                         {{0.80f, 0.60f}, {40.0f, 50.0f, -50.0f, 1.00f}},
                         {{0.50f, 0.78f}, {90.0f, -5.0f, 80.0f, 0.80f}},
                         {{0.05f, 0.95f}, {55.0f, -50.0f, 40.0f, 1.00f}},
                         {{0.92f, 0.92f}, {95.0f, 0.0f, 5.0f, 1.00f}}},
                        0.01f, 4.0f, noise);
}

TEST(BlendColors, NoStopsGiveTransparentBlackAndNegativeCountsReadAsNone)
{
    Uniforms u = paletteUniforms(3.0f);
    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
    for (std::int32_t count : {0, -1, -2147483647 - 1}) {
        u.pointCount = count;
        for (Kernel k : kAllKernels) {
            const Frame f = render(k, u, 13, 5);
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x)
                    ASSERT_EQ(f.pixel(x, y), (std::array<int, 4>{0, 0, 0, 0}))
                        << kernelName(k) << " count " << count << " at " << x << "," << y;
            EXPECT_TRUE(f.paddingIntact()) << kernelName(k);
        }
    }
}

TEST(BlendColors, OneStopFillsTheFrameWithItsColour)
{
    const Uniforms::Float4 colours[] = {
        {53.2408f, 80.0925f, 67.2032f, 1.0f}, // sRGB red
        {50.0f, 0.0f, 0.0f, 0.5f},            // mid grey, half opaque
        {32.0f, 20.0f, -60.0f, 1.0f},
    };
    for (const Uniforms::Float4& colour : colours) {
        for (Kernel k : kAllKernels) {
            // Noise 8 with a single stop: whatever the jitter, every pixel must still show that
            // one colour.
            const Uniforms u = makeUniforms({{{0.3f, 0.7f}, colour}}, 0.01f, 4.0f, 8.0f);
            const Frame f = render(k, u, 31, 17);
            const std::array<int, 4> expected = expectedRgba(colour);
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x)
                    ASSERT_LE(maxChannelDifference(f.pixel(x, y), expected), 1)
                        << kernelName(k) << " L*=" << colour.x << " at " << x << "," << y;
        }
    }
    // Checks the reference itself: the L*a*b* coordinates of sRGB red must map to pure red.
    EXPECT_EQ(expectedRgba(colours[0]), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(BlendColors, TwoStopsMeetInTheLabMeanHalfWayAndDominateAtTheirPositions)
{
    // 64 x 32: the stops sit on pixel (16, 16) and (48, 16); pixel (32, 16) is half way.
    const Uniforms::Float4 blue{32.0f, 20.0f, -60.0f, 1.0f};
    const Uniforms::Float4 yellow{90.0f, -5.0f, 80.0f, 0.6f};
    // The half-way pixel is expected to match this plain per-channel average, so two stops at
    // equal distance must end up with equal weight.
    const Uniforms::Float4 mean{(blue.x + yellow.x) / 2, (blue.y + yellow.y) / 2, (blue.z + yellow.z) / 2,
                                (blue.w + yellow.w) / 2};
    for (Kernel k : kAllKernels) {
        // Distance in levels from the stop's own colour at its position, for a large and a small bias.
        std::array<int, 2> offAtStop{};
        for (int b = 0; b < 2; ++b) {
            // A smaller bias should let each stop dominate its own position more closely.
            const float bias = b == 0 ? 0.01f : 0.00001f;
            // Stop y = 0.5 is scaled by H / W to 0.25 widths, and pixel row 16 samples at 16 / 64
            // = 0.25 widths, so both stops fall exactly on pixels.
            const Frame f = render(k, makeUniforms({{{0.25f, 0.5f}, blue}, {{0.75f, 0.5f}, yellow}}, bias), 64, 32);
            EXPECT_LE(maxChannelDifference(f.pixel(32, 16), expectedRgba(mean)), 1) << kernelName(k) << " bias " << bias;
            offAtStop[b] = std::max(maxChannelDifference(f.pixel(16, 16), expectedRgba(blue)),
                                    maxChannelDifference(f.pixel(48, 16), expectedRgba(yellow)));
            // At blue's own position the pixel must be nearer to blue than to yellow.
            EXPECT_LT(maxChannelDifference(f.pixel(16, 16), expectedRgba(blue)),
                      maxChannelDifference(f.pixel(16, 16), expectedRgba(yellow)));
        }
        // Shrinking the bias from 0.01 to 0.00001 must bring the stops' own pixels closer to their
        // colours.
        EXPECT_GT(offAtStop[0], offAtStop[1]) << kernelName(k);
        EXPECT_LE(offAtStop[1], 1) << kernelName(k);
    }
}

TEST(BlendColors, NoiseZeroSamplesAtPixelPositionsAndNoiseGivesAFixedPattern)
{
    // Stops placed symmetrically about x = 1/2 give a mirror-symmetric frame exactly when every
    // pixel x samples at x / W.
    const int w = 40, h = 24;
    auto symmetric = [](float noise) {
        return makeUniforms({{{0.2f, 0.3f}, {60.0f, 40.0f, 20.0f, 1.0f}},
                             {{0.8f, 0.3f}, {60.0f, 40.0f, 20.0f, 1.0f}},
                             {{0.5f, 0.8f}, {40.0f, -30.0f, -40.0f, 1.0f}}},
                            0.01f, 4.0f, noise);
    };
    for (Kernel k : kAllKernels) {
        const Frame still = render(k, symmetric(0.0f), w, h);
        const Frame noisy = render(k, symmetric(6.0f), w, h);
        int mirroredDifferences = 0;
        int noisyDifferences = 0;
        for (int y = 0; y < h; ++y) {
            // x starts at 1 so that its mirror w - x stays inside [1, w - 1]; for x = 0 the mirror
            // would be w, past the row.
            for (int x = 1; x < w; ++x) {
                EXPECT_LE(maxChannelDifference(still.pixel(x, y), still.pixel(w - x, y)), 1) << x << "," << y;
                // With noise, the jitter breaks the mirror symmetry, so the test requires more
                // than a quarter of the pixels to change.
                mirroredDifferences += noisy.pixel(x, y) != noisy.pixel(w - x, y);
                noisyDifferences += noisy.pixel(x, y) != still.pixel(x, y);
            }
        }
        // A quarter of 40 x 24 is 240 pixels.
        EXPECT_GT(mirroredDifferences, w * h / 4) << kernelName(k);
        EXPECT_GT(noisyDifferences, w * h / 4) << kernelName(k);
        // The same parameters give the same jitter every frame.
        EXPECT_EQ(render(k, symmetric(6.0f), w, h).bytes, noisy.bytes) << kernelName(k);
    }
}

TEST(BlendColors, BlendAroundAStopIsCircularOnANonSquareView)
{
    // 40 x 80: the centre pixel (20, 40) samples at (0.5, 1.0) in widths, where the stop at
    // (0.5, 0.5) lies. Four stops at 0.3 widths around it, each axis scaled by the view.
    for (auto [w, h] : {std::pair{40, 80}, std::pair{80, 40}}) {
        // Because the kernel scales y by H / W, a y offset of qy lands 0.3 widths from the centre;
        // for 40 x 80, qy = 0.15 and 0.15 * 80 / 40 = 0.3.
        const float qx = 0.3f, qy = 0.3f * float(w) / float(h);
        const Uniforms::Float4 outer{40.0f, -30.0f, -40.0f, 1.0f};
        const Uniforms u = makeUniforms({{{0.5f, 0.5f}, {70.0f, 50.0f, 40.0f, 1.0f}},
                                         {{0.5f - qx, 0.5f}, outer},
                                         {{0.5f + qx, 0.5f}, outer},
                                         {{0.5f, 0.5f - qy}, outer},
                                         {{0.5f, 0.5f + qy}, outer}},
                                        0.01f, 2.5f);
        for (Kernel k : kAllKernels) {
            const Frame f = render(k, u, w, h);
            // For 40 x 80 the centre pixel is (20, 40).
            const int cx = w / 2, cy = h / 2;
            for (int r = 1; r < 12; ++r) {
                const std::array<int, 4> right = f.pixel(cx + r, cy);
                EXPECT_LE(maxChannelDifference(right, f.pixel(cx - r, cy)), 1) << kernelName(k) << " r " << r;
                EXPECT_LE(maxChannelDifference(right, f.pixel(cx, cy + r)), 1) << kernelName(k) << " r " << r;
                EXPECT_LE(maxChannelDifference(right, f.pixel(cx, cy - r)), 1) << kernelName(k) << " r " << r;
            }
            // Makes sure the colour really changes with distance, so the symmetry checks above are
            // not trivially true.
            EXPECT_NE(f.pixel(cx, cy), f.pixel(cx + 11, cy));
        }
    }
}

TEST(BlendColors, OutOfGamutColoursAreClampedPerChannel)
{
    const struct {
        Uniforms::Float4 lab;
        std::array<int, 4> rgba;
    } cases[] = {
        {{150.0f, 0.0f, 0.0f, 1.0f}, {255, 255, 255, 255}},   // brighter than white
        {{-20.0f, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 255}},         // darker than black
        {{50.0f, 0.0f, 0.0f, 1.7f}, {119, 119, 119, 255}},    // opacity above 1
        {{50.0f, 0.0f, 0.0f, -0.4f}, {119, 119, 119, 0}},     // opacity below 0
    };
    for (const auto& c : cases)
        for (Kernel k : kAllKernels)
            EXPECT_EQ(render(k, makeUniforms({{{0.5f, 0.5f}, c.lab}}), 3, 2).pixel(1, 1), c.rgba)
                << kernelName(k) << " L*=" << c.lab.x;

    // Saturated colours far outside the gamut: some channels clamp, the others keep their value.
    for (Uniforms::Float4 lab : {Uniforms::Float4{90.0f, -120.0f, 90.0f, 1.0f}, Uniforms::Float4{40.0f, 100.0f, -110.0f, 1.0f}}) {
        const std::array<int, 4> expected = expectedRgba(lab);
        // Confirms that each colour is out of gamut, with at least one RGB channel at 0 or 255.
        EXPECT_TRUE(std::count(expected.begin(), expected.begin() + 3, 0) + std::count(expected.begin(), expected.begin() + 3, 255) >= 1);
        for (Kernel k : kAllKernels)
            EXPECT_LE(maxChannelDifference(render(k, makeUniforms({{{0.5f, 0.5f}, lab}}), 3, 2).pixel(2, 1), expected), 1)
                << kernelName(k) << " a*=" << lab.y;
    }
}

TEST(BlendColors, CountsAboveTheSlotsUseTheEightSlots)
{
    Uniforms eight = paletteUniforms(8.0f);
    // Each count above COLOR_SLOT, up to INT_MAX, must give exactly the bytes of the eight-slot
    // frame.
    for (std::int32_t count : {9, 12, 2147483647}) {
        Uniforms more = eight;
        more.pointCount = count;
        for (Kernel k : kAllKernels)
            EXPECT_EQ(render(k, more, 19, 11).bytes, render(k, eight, 19, 11).bytes) << kernelName(k) << " " << count;
    }
}

// Random but reproducible parameters over the whole range the callers can produce and beyond.
Uniforms randomUniforms(std::mt19937& rng)
{
    // The ranges go past the valid values on purpose: positions outside [0, 1], lightness below 0
    // and above 100, and opacity outside [0, 1].
    std::uniform_real_distribution<float> unit(-0.2f, 1.2f), lightness(-10.0f, 110.0f), chroma(-128.0f, 128.0f),
        opacity(-0.2f, 1.2f), bias(0.0005f, 0.5f), power(0.5f, 7.0f), noise(0.0f, 16.0f);
    Uniforms u{};
    // All eight slots are filled below whatever the count, so the unused slots hold random values
    // that must not affect the frame.
    u.pointCount = std::uniform_int_distribution<int>(1, 8)(rng);
    u.bias = bias(rng);
    const int shape = std::uniform_int_distribution<int>(0, 3)(rng);
    // Power 4 and power 2 each have a one-in-four chance, and a random power is drawn otherwise.
    u.power = shape == 0 ? 4.0f : (shape == 1 ? 2.0f : power(rng));
    // Noise is zero half of the time, so both the jittered and the plain sampling paths are
    // covered.
    u.noise = std::uniform_int_distribution<int>(0, 1)(rng) ? noise(rng) : 0.0f;
    for (int i = 0; i < Uniforms::COLOR_SLOT; ++i) {
        u.point(i) = {unit(rng), unit(rng)};
        u.color(i) = {lightness(rng), chroma(rng), chroma(rng), opacity(rng)};
    }
    return u;
}

void expectFastMatchesScalar(const Uniforms& u, int w, int h, const std::string& what)
{
    const Frame scalar = render(Kernel::Scalar, u, w, h);
    const Frame fast = render(Kernel::Fast, u, w, h);
    int worst = 0;
    int worstX = 0, worstY = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const int d = maxChannelDifference(scalar.pixel(x, y), fast.pixel(x, y)); d > worst) {
                worst = d;
                worstX = x;
                worstY = y;
            }
    EXPECT_LE(worst, 1) << what << " " << w << "x" << h << " worst at " << worstX << "," << worstY << " power "
                        << u.power << " noise " << u.noise << " bias " << u.bias << " stops " << u.pointCount;
    EXPECT_TRUE(fast.paddingIntact()) << what;
}

TEST(BlendColors, FastKernelMatchesTheScalarKernelWithinOneLevel)
{
    // Fixed seed, so a failing frame can be reproduced.
    std::mt19937 rng(20261214);
    // Mostly odd sizes, with widths of 15, 16 and 17 around a power of two, plus single-pixel and
    // tall narrow frames.
    const std::pair<int, int> sizes[] = {{1, 1}, {7, 3}, {3, 7}, {15, 2}, {16, 16}, {17, 9}, {33, 5}, {129, 65}, {250, 131}};
    for (int round = 0; round < 4; ++round)
        for (auto [w, h] : sizes)
            expectFastMatchesScalar(randomUniforms(rng), w, h, "random round " + std::to_string(round));

    // A large frame with the fixed palette, with and without noise.
    expectFastMatchesScalar(paletteUniforms(0.0f), 1170, 2532, "palette, noise 0");
    expectFastMatchesScalar(paletteUniforms(8.0f), 1170, 2532, "palette, noise 8");
    expectFastMatchesScalar(randomUniforms(rng), 1170, 2532, "random");
}

TEST(BlendColors, EveryInstructionSetMatchesTheScalarKernel)
{
    // The machine picks the widest set; the narrower ones run on other machines.
    std::mt19937 rng(99);
    int tried = 0;
    // Instruction sets this CPU supports that were also compiled in, as a bitmask.
    const std::int64_t available = hwy::SupportedTargets() & HWY_TARGETS;
    // Steps through the mask one bit at a time; the loop ends when the shifted bit is no longer
    // positive.
    for (std::int64_t target = 1; target > 0; target <<= 1) {
        if ((available & target) == 0)
            continue;
        // Restricts Highway's dispatch to this single instruction set for the renders below.
        hwy::SetSupportedTargetsForTest(target);
        ++tried;
        for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{37, 21}}) {
            expectFastMatchesScalar(randomUniforms(rng), w, h, hwy::TargetName(target));
            expectFastMatchesScalar(paletteUniforms(8.0f), w, h, hwy::TargetName(target));
        }
    }
    // Zero restores normal dispatch, so later tests run on the widest set again.
    hwy::SetSupportedTargetsForTest(0);
    // At least two sets must be tried, so at least one narrower set is checked along with the
    // widest.
    EXPECT_GE(tried, 2);
}

TEST(BlendColors, ThreadedOutputEqualsInlineOutputByteForByte)
{
    KernelScheduler inlineScheduler(0);
    // Seven workers, so the largest frames are split across eight threads including the caller.
    KernelScheduler threaded(7);
    std::mt19937 rng(7);
    // Sizes that the pool runs on every thread, on a few, and on the caller alone.
    for (auto [w, h] : {std::pair{1170, 2532}, std::pair{3840, 2160}, std::pair{390, 844}, std::pair{7, 3}, std::pair{301, 1},
                        std::pair{1, 97}, std::pair{1, 1}}) {
        const Uniforms u = w >= 1170 ? paletteUniforms(8.0f) : randomUniforms(rng);
        Frame a(w, h), b(w, h), c(w, h);
        // The same parameters through the inline scheduler, seven workers and the default call;
        // padding is part of the compared bytes.
        blend_colors(u, a.buffer(), inlineScheduler);
        blend_colors(u, b.buffer(), threaded);
        blend_colors(u, c.buffer());
        EXPECT_EQ(a.bytes, b.bytes) << w << "x" << h;
        EXPECT_EQ(a.bytes, c.bytes) << w << "x" << h;
    }
}

TEST(BlendColors, EmptyTargetsAreLeftAlone)
{
    const Uniforms u = paletteUniforms(0.0f);
    // A zero or negative dimension must leave every byte, including those within the given stride,
    // untouched by both kernels.
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 4}}) {
        std::vector<std::uint8_t> bytes(64, kPadding);
        const RgbaBuffer target{bytes.data(), w, h, 20};
        blend_colors(u, target);
        blend_colors_scalar(u, target);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == kPadding; }));
    }
}

} // namespace
