/*
 * Checks how MulticolorGradientView marks itself for rendering, draws its colour stops into a
 * Metal texture and captures frames as images. It also covers what happens when two renders
 * compete for the lock, when a view is destroyed mid-frame, and how the drawable pool is bounded.
 * The fixture installs a TestFrameClock before the view is built, because members are initialised
 * in declaration order. SetUp then fixes the drawable at 16 by 8, and every size and byte count
 * below depends on that. renderNow sets the parameters and draws one frame at once on the main
 * thread.
 */
#include "ViewTestSupport.h"

#include "Glowmesh/MetalLayer.h"
#include "Glowmesh/MulticolorGradientView.h"
#include "MetalDrawable_p.h"
#include "MetalTexture_p.h"

#include <platform/MainQueue.h>
#include <platform/testing/TestSupport.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

using platform::testing::waitUntil;
using Parameters = MulticolorGradientView::Parameters;
using ColorStop = Parameters::ColorStop;
using Status = MulticolorGradientView::RenderExecutionStatus;

namespace {

// Channel numbers are stored as given, on the 0..255 scale the pixel checks expect, with alpha on
// 0..1 and defaulting to opaque.
Tincture rgb(double r, double g, double b, double a = 1.0)
{
    return {{r, g, b, a}, Tincture::Space::rgb};
}

Parameters oneStop(const Tincture& color)
{
    // Aggregate order is points, bias, power, noise, so this is one stop at the centre with the
    // default bias and power (see the default checks below) and no noise.
    return Parameters{{ColorStop{color, {0.5, 0.5}}}, 0.01, 4.0, 0};
}

class MulticolorGradientViewTest : public ::testing::Test {
protected:
    // 16 by 8 at scale 1 makes every full frame 16 * 8 * 4 = 512 bytes.
    void SetUp() override { m_view.metalLink()->updateDrawableSize(QRectF(0, 0, 16, 8)); }

    // One frame drawn now, on the main thread.
    void renderNow(const Parameters& parameters)
    {
        m_view.setParameters(parameters);
        m_view.render();
    }

    TestFrameClock& m_frames = TestFrameClock::install(); // before the view subscribes
    MulticolorGradientView m_view;
};

} // namespace

TEST_F(MulticolorGradientViewTest, OnlyADifferentParameterValueMarksTheView)
{
    // Two stops with distinct positions, so each case below can change exactly one field of a
    // known starting value.
    const Parameters base{{ColorStop{rgb(255, 0, 0), {0.2, 0.3}}, ColorStop{rgb(0, 0, 255), {0.8, 0.9}}}, 0.01, 4.0, 0};
    struct Case {
        const char* name;
        Parameters next;
        bool marks;
    };
    Parameters noise = base;
    noise.noise = 1;
    Parameters moved = base;
    moved.points[1].position.x = 0.81;
    Parameters otherSpace = base;
    // Only the space differs, so equality must compare the colour space and not just the four
    // numbers.
    otherSpace.points[0].color.space = Tincture::Space::lab; // same numbers, another space
    Parameters shorter = base;
    shorter.points.pop_back();
    Parameters bias = base;
    bias.bias = 0.02;
    // Only the "equal" case leaves the view unmarked, so setParameters marks on inequality, not on
    // every call.
    const Case cases[] = {
        {"equal", base, false},       {"noise", noise, true}, {"position", moved, true},
        {"space", otherSpace, true},  {"fewer stops", shorter, true}, {"bias", bias, true},
    };
    EXPECT_EQ(Parameters{}.bias, 0.01);
    EXPECT_EQ(Parameters{}.power, 4.0);
    EXPECT_TRUE(Parameters{}.points.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from base already rendered and unmarked, so any mark seen afterwards
        // comes from c.next alone.
        m_view.setParameters(base);
        m_view.renderIfNeeded();
        ASSERT_FALSE(m_view.needsRender());
        m_view.setParameters(c.next);
        EXPECT_EQ(m_view.needsRender(), c.marks);
        EXPECT_EQ(m_view.parameters(), c.next);
        // Setting never clears a mark.
        m_view.setParameters(c.next);
        EXPECT_EQ(m_view.needsRender(), c.marks);
    }
}

TEST_F(MulticolorGradientViewTest, RenderDrawsTheStopsAndCaptureLeavesOutTheAlpha)
{
    // Before the first render there is no texture, and capture returns a null image instead of
    // failing.
    EXPECT_TRUE(m_view.captureImage().isNull());
    EXPECT_EQ(m_view.currentTexture(), nullptr);

    // Alpha 0.5 is stored in the texel as 128, which the loop below checks byte by byte.
    renderNow(oneStop(rgb(255, 0, 0, 0.5)));
    const std::shared_ptr<const MetalTexture> texture = m_view.currentTexture();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->width(), 16);
    ASSERT_EQ(texture->height(), 8);
    const QImage image = m_view.captureImage();
    ASSERT_EQ(image.size(), QSize(16, 8));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    for (const QPoint p : {QPoint(0, 0), QPoint(15, 7), QPoint(8, 4)}) {
        // Texels are addressed by row stride plus 4 bytes per pixel, with byte 0 red and byte 3
        // alpha; for (8, 4) that is 4 * bytesPerRow + 32.
        const std::uint8_t* texel = texture->bytes() + p.y() * texture->bytesPerRow() + p.x() * 4;
        EXPECT_EQ(texel[3], 128); // the frame itself keeps its opacity
        const QRgb pixel = image.pixel(p);
        // Format_RGB32 captures are always opaque, whatever alpha the texel holds.
        EXPECT_EQ(qAlpha(pixel), 255);
        EXPECT_NEAR(qRed(pixel), 255, 1);
        EXPECT_NEAR(qGreen(pixel), 0, 1);
        EXPECT_NEAR(qBlue(pixel), 0, 1);
        // Red is copied from the texel unchanged, not scaled by the 128 alpha, so capture drops
        // alpha without premultiplying.
        EXPECT_EQ(qRed(pixel), texel[0]);
    }

    // No stops: every pixel is transparent black.
    renderNow(Parameters{});
    const std::shared_ptr<const MetalTexture> empty = m_view.currentTexture();
    // All 512 bytes, alpha included, are zero for an empty stop list.
    for (int i = 0; i < 16 * 8 * 4; ++i)
        ASSERT_EQ(empty->bytes()[i], 0) << i;
    // Transparent black captures as opaque black because the alpha is dropped.
    EXPECT_EQ(m_view.captureImage().pixel(3, 3), qRgb(0, 0, 0));
}

// Each block of the reduced copy is the mean of the full copy's pixels under it, partial blocks
// at the edges included.
TEST_F(MulticolorGradientViewTest, AReducedCaptureAveragesEachBlockOfTheFrame)
{
    Parameters stops;
    // Three stops on three corners give a frame that varies on both axes, so wrong block bounds
    // would show up in the means.
    stops.points = {{rgb(255, 0, 0), {0, 0}}, {rgb(0, 0, 255), {1, 1}}, {rgb(0, 255, 0), {1, 0}}};
    renderNow(stops);
    const QImage full = m_view.captureImage();
    ASSERT_EQ(full.size(), QSize(16, 8));
    for (const int reduction : {1, 3, 5, 16, 20}) {
        SCOPED_TRACE(reduction);
        const QImage reduced = m_view.captureReducedImage(reduction);
        // The size is a ceiling division: reduction 5 gives (16 + 4) / 5 = 4 by (8 + 4) / 5 = 2,
        // and reduction 20 gives a single pixel.
        ASSERT_EQ(reduced.size(), QSize((16 + reduction - 1) / reduction, (8 + reduction - 1) / reduction));
        EXPECT_EQ(reduced.format(), QImage::Format_RGB32);
        for (int by = 0; by < reduced.height(); ++by) {
            for (int bx = 0; bx < reduced.width(); ++bx) {
                double sum[3] = {};
                int count = 0;
                // Clipping with min keeps partial blocks to real pixels; with reduction 5 the
                // block at (3, 1) covers x = 15 and y = 5..7, so count is 3.
                for (int y = by * reduction; y < std::min(8, (by + 1) * reduction); ++y) {
                    for (int x = bx * reduction; x < std::min(16, (bx + 1) * reduction); ++x, ++count) {
                        sum[0] += qRed(full.pixel(x, y));
                        sum[1] += qGreen(full.pixel(x, y));
                        sum[2] += qBlue(full.pixel(x, y));
                    }
                }
                const QRgb pixel = reduced.pixel(bx, by);
                // A tolerance of 0.5 allows the reduced copy to round its mean to the nearest
                // integer.
                EXPECT_NEAR(qRed(pixel), sum[0] / count, 0.5);
                EXPECT_NEAR(qGreen(pixel), sum[1] / count, 0.5);
                EXPECT_NEAR(qBlue(pixel), sum[2] / count, 0.5);
            }
        }
    }
    // A reduction of zero yields a null image rather than dividing by zero.
    EXPECT_TRUE(m_view.captureReducedImage(0).isNull());
}

TEST_F(MulticolorGradientViewTest, StopsBeyondEightAreLeftOut)
{
    Parameters eight;
    for (int i = 0; i < 8; ++i)
        eight.points.push_back({rgb(30 * i, 255 - 30 * i, 100), {i / 8.0, 1 - i / 8.0}});
    Parameters nine = eight;
    nine.points.push_back({rgb(255, 255, 255), {0.5, 0.5}});
    renderNow(eight);
    const QImage expected = m_view.captureImage();
    renderNow(nine);
    // A bright ninth stop at the centre leaves the image identical, so only the first eight stops
    // reach the renderer.
    EXPECT_EQ(m_view.captureImage(), expected);
}

TEST_F(MulticolorGradientViewTest, TemporaryStoppedDrawsNothingAndKeepsTheLastFrame)
{
    m_view.setParameters(oneStop(rgb(255, 0, 0)));
    m_view.renderIfNeeded();
    const std::shared_ptr<MetalDrawable> red = m_view.currentDrawable();
    ASSERT_NE(red, nullptr);
    // Setting the same status twice must not mark the view, as the next check shows.
    m_view.setRenderExecutionStatus(Status::temporaryStopped);
    m_view.setRenderExecutionStatus(Status::temporaryStopped); // stopping twice marks nothing
    EXPECT_FALSE(m_view.needsRender());
    m_view.setParameters(oneStop(rgb(0, 0, 255)));
    ASSERT_TRUE(m_view.needsRender());
    m_view.renderIfNeeded();
    EXPECT_FALSE(m_view.needsRender()); // cleared although nothing was drawn
    // The stopped render drew nothing, so the red drawable stays current and the capture still
    // shows red.
    EXPECT_EQ(m_view.currentDrawable(), red);
    EXPECT_NEAR(qRed(m_view.captureImage().pixel(1, 1)), 255, 1);

    // Back to normal, the view draws what it dropped while stopped on its next chance.
    m_view.setRenderExecutionStatus(Status::normal);
    // Leaving temporaryStopped marks the view again, so the colour dropped while stopped is drawn
    // on the next chance.
    EXPECT_TRUE(m_view.needsRender());
    m_view.renderIfNeeded();
    EXPECT_NE(m_view.currentDrawable(), red);
    EXPECT_NEAR(qBlue(m_view.captureImage().pixel(1, 1)), 255, 1);
}

TEST_F(MulticolorGradientViewTest, ARenderWhileAnotherHoldsTheLockReturnsAtOnce)
{
    m_view.setParameters(oneStop(rgb(0, 255, 0)));
    MetalLayer& layer = m_view.metalLink()->metalLayer();
    // A render off the main thread holds the lock until the main thread presents its frame, and
    // the main thread does not run its event loop until told to.
    std::thread other([&] { m_view.render(); });
    // Spinning until a drawable is leased shows the other thread is inside render and holds the
    // lock.
    while (layer.allocatedDrawableCount() == 0)
        std::this_thread::yield();

    m_view.render(); // must not wait: a wait here would never end
    // The main-thread render gave up without a drawable of its own, so nothing is current yet.
    EXPECT_EQ(m_view.currentDrawable(), nullptr);
    // Only the other thread's drawable was leased; the main-thread attempt leased none.
    EXPECT_EQ(layer.allocatedDrawableCount(), 1);

    // The other thread's frame is presented only once the main thread waits here, so join must
    // come after this wait or it would never return.
    EXPECT_TRUE(waitUntil([&] { return m_view.currentDrawable() != nullptr; }));
    other.join();
    EXPECT_NEAR(qGreen(m_view.captureImage().pixel(0, 0)), 255, 1);
    // The frame that was presented is the one now current.
    EXPECT_EQ(m_view.presentedDrawable(), m_view.currentDrawable());
}

TEST(MulticolorGradientViewLifetimeTest, AViewDestroyedWhileItsFrameIsInFlightSkipsThePresentation)
{
    // No fixture here, so the clock is installed by hand, and the view lives on the heap so it can
    // be deleted mid-render.
    TestFrameClock::install();
    auto* view = new MulticolorGradientView;
    view->metalLink()->updateDrawableSize(QRectF(0, 0, 8, 8));
    view->setParameters(oneStop(rgb(0, 255, 0)));
    // The weak pointer observes the link without keeping it alive, so expiry after the join shows
    // the render released it.
    const std::weak_ptr<MetalLink> link = view->metalLink()->weak_from_this();
    std::atomic<bool> done{false};
    std::thread other([&] {
        view->render(); // runs on, through the core, after the widget is gone
        done = true;
    });
    while (view->metalLink()->metalLayer().allocatedDrawableCount() == 0)
        std::this_thread::yield();
    delete view; // must not wait for the render, which waits for this thread
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    other.join();
    // Once the render thread finishes, nothing holds the link any longer.
    EXPECT_TRUE(link.expired());
}

TEST_F(MulticolorGradientViewTest, RenderScaleIsTheLinkScaleAndDoesNotMarkTheView)
{
    EXPECT_EQ(m_view.renderScale(), 1.0);
    m_view.renderIfNeeded();
    m_view.setRenderScale(0.5);
    EXPECT_EQ(m_view.metalLink()->scaleFactor(), 0.5);
    // Scale 0.5 applied to the 16 by 8 rectangle gives an 8 by 4 drawable.
    EXPECT_EQ(m_view.metalLink()->metalLayer().drawableSize(), QSizeF(8, 4));
    // Changing the scale resizes the drawable but does not ask for a new render.
    EXPECT_FALSE(m_view.needsRender());

    // While noDevice is in scope, a view built in that scope keeps scale 1.0 and renders no
    // drawable.
    const WithoutRenderDevice noDevice;
    MulticolorGradientView empty;
    empty.setRenderScale(3);
    EXPECT_EQ(empty.renderScale(), 1.0);
    empty.setParameters(oneStop(rgb(1, 2, 3)));
    empty.renderIfNeeded();
    EXPECT_EQ(empty.currentDrawable(), nullptr);
}

TEST_F(MulticolorGradientViewTest, APoolOfAtMostThreeDrawablesOfTheCurrentSize)
{
    // Twenty renders in a row would pile up drawables if returned ones were not reused.
    for (int i = 0; i < 20; ++i)
        renderNow(oneStop(rgb(i, 0, 0)));
    MetalLayer& layer = m_view.metalLink()->metalLayer();
    EXPECT_LE(layer.allocatedDrawableCount(), MetalLayer::kMaximumDrawableCount);
    // With frames of 512 bytes, the byte total can be no more than kMaximumDrawableCount of them.
    EXPECT_LE(layer.allocatedBytes(), std::size_t(MetalLayer::kMaximumDrawableCount) * 16 * 8 * 4);

    // With the frame on screen, two more leases use up the pool; a returned one is reused.
    ASSERT_NE(m_view.currentDrawable(), nullptr);
    // With the current drawable on screen, two more leases exhaust the pool, and a third request
    // returns null instead of allocating.
    auto a = layer.nextDrawable();
    auto b = layer.nextDrawable();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(layer.nextDrawable(), nullptr);
    // Returning a puts its drawable back in the pool, so the next lease succeeds.
    a.reset();
    EXPECT_NE(layer.nextDrawable(), nullptr);

    // A new size drops the old drawables as they come back.
    b.reset();
    // b is released first so that no lease of the old size remains when the size changes.
    m_view.metalLink()->updateDrawableSize(QRectF(0, 0, 4, 4));
    renderNow(oneStop(rgb(9, 9, 9)));
    EXPECT_EQ(m_view.currentTexture()->width(), 4);
    // 4 * 4 * 4 = 64 bytes, so exactly one 4 by 4 drawable is counted and the old 16 by 8 ones
    // were freed.
    EXPECT_EQ(layer.allocatedBytes(), std::size_t(4 * 4 * 4));
}
