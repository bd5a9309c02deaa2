#include "ViewTestSupport.h"

#include "Glowmesh/AnimatedMulticolorGradientView.h"
#include "Glowmesh/MetalLayer.h"
#include "Glowmesh/VivraPreset.h"

#include <platform/testing/TestSupport.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

// The main thread changes every input, lays the view out and reads its state while frame ticks
// update and render it on the clock's queue. Run under the thread sanitizer this shows the shared
// state is guarded; everywhere it shows no frame is lost to a deadlock and the pool stays small.
TEST(ViewConcurrencyTest, MainThreadInputsAndLayoutsWhileTicksRender)
{
    TestFrameClock& frames = TestFrameClock::install();
    const int subscribersBefore = frames.liveSubscribers();
    QWidget window;
    window.resize(96, 64);
    auto* view = new AnimatedMulticolorGradientView(&window);
    view->setGeometry(0, 0, 64, 48);
    window.show();
    ASSERT_TRUE(platform::testing::waitUntil([&] { return view->currentDrawable() != nullptr && view->qualifiedForUpdate(); }));

    const std::vector<Tincture> a{{{255, 0, 0, 1}, Tincture::Space::rgb}, {{0, 0, 255, 1}, Tincture::Space::rgb}};
    const std::vector<Tincture> b{{{0, 255, 0, 0.5}, Tincture::Space::rgb}};
    int presented = 0;
    std::shared_ptr<MetalDrawable> last = view->presentedDrawable();
    std::atomic<int> handled{0};
    for (int i = 0; i < 400; ++i) {
        frames.tick();
        // Queued behind the tick: it runs once the tick's vsync is over.
        view->metalLink()->displayLink().driver()->dispatchQueue().async([&handled] { ++handled; });
        switch (i % 8) {
        case 0: view->setColors(i % 16 ? a : b, true, i % 3 == 0); break;
        case 1: view->setColors(VivraPreset(VivraPreset::appleIntelligence), true, true); break;
        case 2: view->setSpeed(i % 5 ? 1.5 : 0); break;
        case 3: view->setBias(0.01 + i * 1e-4); view->setNoise(i % 4); break;
        case 4: view->setTransitionSpeed(i % 7 ? 4.0 : 0.0); view->setFrameLimit(i % 3 ? 0 : 120); break;
        case 5: view->resize(64 + i % 9, 48 - i % 5); break; // a layout updates and renders on main
        case 6: view->setRenderScale(i % 2 ? 1.0 : 0.75); break;
        case 7: (void)view->speckles(); (void)view->captureImage(); (void)view->parameters(); break;
        }
        // The main thread keeps changing things while the tick runs, then serves its presentation.
        ASSERT_TRUE(platform::testing::waitUntil([&] { return handled == i + 1; }));
        EXPECT_LE(view->metalLink()->metalLayer().allocatedDrawableCount(), MetalLayer::kMaximumDrawableCount);
        if (view->presentedDrawable() != last) {
            last = view->presentedDrawable();
            ++presented;
        }
    }
    EXPECT_GT(presented, 10);
    EXPECT_EQ(view->speckles().size(), 8u);

    // Gone with ticks still queued: they find no view and nothing waits for them, so they run and
    // let go of the view's clock subscription.
    frames.tick();
    frames.tick();
    delete view;
    EXPECT_TRUE(platform::testing::waitUntil([&] { return frames.liveSubscribers() <= subscribersBefore; }));
}
