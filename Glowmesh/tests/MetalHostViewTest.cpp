/*
 * Tests the path from the test frame clock through MetalLink to a UIMetalView's core: drawable
 * sizing, the qualification rules that decide whether a tick may call vsync(), the end of the
 * subscription, the thread a core is destroyed on, the view without a device, and the backlog rule
 * that keeps a slow view from piling up ticks. The fixture puts a CountingView in a shown 400 x
 * 300 window and waits for exposure, since a view qualifies only in an exposed window.
 * vsyncsOfOneTick() ticks the clock and drains the link's queued ticks, so the count is settled
 * before a test reads it.
 */
#include "ViewTestSupport.h"

#include "TickBacklog_p.h"

#include "Glowmesh/MetalLayer.h"
#include "Glowmesh/MetalLink.h"
#include "Glowmesh/MulticolorGradientView.h"
#include "Glowmesh/UIMetalView.h"
#include "MetalViewCore_p.h"

#include <platform/testing/TestSupport.h>

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <thread>

using platform::testing::waitUntil;

namespace {

// Counts vsync() calls atomically, since ticks call it off the main thread; a non-zero slowVsync
// makes each call sleep for that long.
struct CountingCore : MetalViewCore {
    void vsync() override
    {
        ++vsyncs;
        if (slowVsync.count() > 0)
            std::this_thread::sleep_for(slowVsync); // a subscriber slower than the clock
    }
    std::atomic<int> vsyncs{0};
    std::chrono::milliseconds slowVsync{0};
};

// The private constructor hands the same CountingCore to UIMetalView and keeps a typed pointer to
// it, so the counter stays readable through the view.
class CountingView : public UIMetalView {
public:
    explicit CountingView(QWidget* parent = nullptr)
        : CountingView(MetalViewCore::make<CountingCore>(), parent)
    {
    }
    int vsyncs() const { return m_counting->vsyncs.load(); }
    void setSlowVsync(std::chrono::milliseconds duration) { m_counting->slowVsync = duration; }

private:
    CountingView(std::shared_ptr<CountingCore> core, QWidget* parent)
        : UIMetalView(core, parent)
        , m_counting(core)
    {
    }
    std::shared_ptr<CountingCore> m_counting;
};

class MetalHostViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view gets a 200 x 100 geometry inside the window, so it has a non-zero size and
        // qualifies once the window is exposed.
        m_window.resize(400, 300);
        m_view = new CountingView(&m_window);
        m_view->setGeometry(0, 0, 200, 100);
        m_window.show();
        ASSERT_TRUE(waitUntil([&] { return exposed(); }));
    }

    // A shown window is seen once its window system exposes it.
    bool exposed() const { return m_window.windowHandle() && m_window.windowHandle()->isExposed(); }

    // Sends one tick and returns how many vsync() calls it caused.
    int vsyncsOfOneTick()
    {
        // Draining the link's ticks means a tick that was admitted has already called vsync() when
        // the count is read.
        const int before = m_view->vsyncs();
        m_clock.tick();
        drainTicks(*m_view->metalLink());
        return m_view->vsyncs() - before;
    }

    // Declared before m_window, so the clock is installed before any view subscribes and is
    // destroyed after the window and its view.
    TestFrameClock& m_clock = TestFrameClock::install();
    QWidget m_window;
    // The destruction test deletes the view and sets this to null.
    CountingView* m_view = nullptr; // child of m_window
};

} // namespace

TEST(MetalLinkTest, DrawableSizeFollowsBoundsTimesScaleClampedPerSide)
{
    TestFrameClock::install();
    struct Case {
        QSizeF bounds;
        double scale;
        QSizeF drawable;
        QSize pixels;
    };
    // The drawable is the bounds times the scale, each side clamped to 1..8192: 5000 x 2 = 10000
    // becomes 8192, 0 becomes 1, and 500 x 0.001 = 0.5 becomes 1. The pixel size rounds each side,
    // so 33.3 x 16.65 gives 33 x 17.
    const Case cases[] = {
        {{390, 844}, 1.0, {390, 844}, {390, 844}},
        {{390, 844}, 0.5, {195, 422}, {195, 422}},
        {{390, 844}, 3.0, {1170, 2532}, {1170, 2532}},
        {{5000, 3000}, 2.0, {8192, 6000}, {8192, 6000}},
        {{0, 0}, 1.0, {1, 1}, {1, 1}},
        {{0, 500}, 0.001, {1, 1}, {1, 1}},
        {{100, 50}, 0.333, {33.3, 16.65}, {33, 17}}, // fractions are passed on as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bounds.width() << "x" << c.bounds.height() << " at " << c.scale);
        const std::shared_ptr<MetalLink> link = MetalLink::create();
        link->updateDrawableSize(QRectF(QPointF(0, 0), c.bounds));
        link->setScaleFactor(c.scale);
        const QSizeF drawable = link->metalLayer().drawableSize();
        EXPECT_DOUBLE_EQ(drawable.width(), c.drawable.width());
        EXPECT_DOUBLE_EQ(drawable.height(), c.drawable.height());
        EXPECT_EQ(MetalLayer::pixelSize(drawable), c.pixels);
    }
}

TEST(MetalLinkTest, SameBoundsLeaveTheLayerAloneButTheScaleSetterAlwaysResizes)
{
    TestFrameClock::install();
    const std::shared_ptr<MetalLink> link = MetalLink::create();
    link->updateDrawableSize(QRectF(0, 0, 100, 100));
    link->metalLayer().setDrawableSize({7, 7}); // a marker that only a recomputation overwrites
    link->updateDrawableSize(QRectF(0, 0, 100, 100));
    // Passing the same bounds again skipped the recomputation, so the marker survives.
    EXPECT_EQ(link->metalLayer().drawableSize(), QSizeF(7, 7));
    link->setScaleFactor(1.0); // the same value still recomputes
    EXPECT_EQ(link->metalLayer().drawableSize(), QSizeF(100, 100));
}

TEST(MetalLinkTest, NotANumberScaleStillGivesTheSmallestDrawable)
{
    TestFrameClock::install();
    const std::shared_ptr<MetalLink> link = MetalLink::create();
    link->updateDrawableSize(QRectF(0, 0, 100, 100));
    link->setScaleFactor(std::nan(""));
    // A NaN scale falls to the smallest drawable, 1 x 1.
    EXPECT_EQ(link->metalLayer().drawableSize(), QSizeF(1, 1));
}

TEST_F(MetalHostViewTest, ViewDrawableFollowsItsSizeAndTicksReachVsyncOffTheMainThread)
{
    // resizeEvent() runs layoutSubviews(), which passes the new size to the link, so frame and
    // drawable follow the resize.
    m_view->resize(390, 844);
    EXPECT_EQ(m_view->metalLink()->metalLayer().drawableSize(), QSizeF(390, 844));
    EXPECT_EQ(m_view->metalLink()->metalLayer().frame(), QRectF(0, 0, 390, 844));
    EXPECT_TRUE(m_view->qualifiedForUpdate());
    EXPECT_EQ(vsyncsOfOneTick(), 1);
    EXPECT_EQ(vsyncsOfOneTick(), 1);
}

TEST_F(MetalHostViewTest, UnqualifiedViewsGetNoVsyncAndResumeWhenRestored)
{
    struct Case {
        const char* name;
        std::function<void(CountingView&, QWidget&)> disqualify;
        std::function<void(CountingView&, QWidget&)> restore;
    };
    // Each case breaks one condition of updateQualification(): a zero alpha, the view hidden, its
    // window hidden, a zero width, or the view taken out of its window.
    const Case cases[] = {
        {"alpha 0", [](CountingView& v, QWidget&) { v.setAlpha(0); }, [](CountingView& v, QWidget&) { v.setAlpha(0.5); }},
        {"hidden", [](CountingView& v, QWidget&) { v.hide(); }, [](CountingView& v, QWidget&) { v.show(); }},
        {"window hidden", [](CountingView&, QWidget& w) { w.hide(); }, [](CountingView&, QWidget& w) { w.show(); }},
        {"zero size", [](CountingView& v, QWidget&) { v.resize(0, 100); }, [](CountingView& v, QWidget&) { v.resize(10, 10); }},
        {"off the window",
         [](CountingView& v, QWidget&) { v.setParent(nullptr); },
         [](CountingView& v, QWidget& w) {
             // setParent() leaves a widget hidden in Qt, so the view has to be shown again.
             v.setParent(&w);
             v.show();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(vsyncsOfOneTick(), 1);
        c.disqualify(*m_view, m_window);
        EXPECT_FALSE(m_view->qualifiedForUpdate());
        EXPECT_EQ(vsyncsOfOneTick(), 0);
        EXPECT_TRUE(m_clock.running); // the subscription stays
        c.restore(*m_view, m_window);
        // Waits, since a shown window counts only once its window system exposes it again.
        EXPECT_TRUE(waitUntil([&] { return m_view->qualifiedForUpdate(); })) << "exposed: " << exposed();
        EXPECT_EQ(vsyncsOfOneTick(), 1);
    }
}

// Qt sends no hide event to a view that is already invisible, and none at all for a minimised
// window, so the view has to hear about the widgets around it.
TEST_F(MetalHostViewTest, AViewInAHiddenOrMinimisedWindowOrContainerGetsNoVsync)
{
    // The view is moved into a container, so hiding the container affects it only through the
    // ancestors the view watches.
    auto* container = new QWidget(&m_window);
    container->setGeometry(0, 0, 300, 200);
    container->show();
    m_view->setParent(container);
    m_view->show();
    const auto settled = [&](bool qualified) {
        return waitUntil([&] { return m_view->qualifiedForUpdate() == qualified; }, std::chrono::seconds(5));
    };
    struct Case {
        const char* name;
        std::function<void()> disqualify;
        std::function<void()> restore;
    };
    const Case cases[] = {
        {"container hidden", [&] { container->hide(); }, [&] { container->show(); }},
        {"window hidden after the container",
         [&] {
             // The container is shown again while the window is hidden, so only the window's state
             // can keep the view unqualified.
             container->hide();
             m_window.hide();
             container->show(); // still inside a hidden window
         },
         [&] { m_window.show(); }},
        {"window minimised", [&] { m_window.showMinimized(); }, [&] { m_window.showNormal(); }},
        {"window minimised through its QWindow", [&] { m_window.windowHandle()->showMinimized(); },
         [&] { m_window.windowHandle()->showNormal(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settled(true));
        ASSERT_EQ(vsyncsOfOneTick(), 1);
        c.disqualify();
        EXPECT_TRUE(settled(false));
        EXPECT_EQ(vsyncsOfOneTick(), 0);
        c.restore();
        EXPECT_TRUE(settled(true));
        EXPECT_EQ(vsyncsOfOneTick(), 1);
    }
}

TEST_F(MetalHostViewTest, AViewNobodyGaveAGeometryHasAZeroFrameAndGetsNoVsync)
{
    // No geometry is given, so the view keeps the zero frame set by its constructor and a tick
    // finds it unqualified.
    auto* unsized = new CountingView(&m_window);
    unsized->show();
    EXPECT_EQ(unsized->size(), QSize(0, 0));
    EXPECT_FALSE(unsized->qualifiedForUpdate());
    m_clock.tick();
    drainTicks(*unsized->metalLink());
    EXPECT_EQ(unsized->vsyncs(), 0);
    EXPECT_TRUE(unsized->metalLink()->metalLayer().frame().isEmpty());
}

TEST_F(MetalHostViewTest, DestroyingTheViewEndsItsSubscriptionAndTheClockStopsAfterOneMoreTick)
{
    ASSERT_EQ(m_clock.liveSubscribers(), 1);
    // A weak reference shows whether deleting the view also ended its link.
    const std::weak_ptr<MetalLink> link = m_view->metalLink()->weak_from_this();
    const int stops = m_clock.stops;
    delete m_view;
    m_view = nullptr;
    EXPECT_TRUE(link.expired());
    EXPECT_EQ(m_clock.liveSubscribers(), 0);
    // With no subscriber left the clock still runs; only the next tick stops it, and stops counts
    // exactly one stop.
    EXPECT_TRUE(m_clock.running);
    m_clock.tick();
    EXPECT_FALSE(m_clock.running);
    EXPECT_EQ(m_clock.stops, stops + 1);
}

// A tick that is running when its view goes holds the last reference to the core; the core still
// ends on the main thread, where what it holds of its view belongs.
TEST_F(MetalHostViewTest, ACoreWhoseLastReferenceATickHeldEndsOnTheMainThread)
{
    // vsync() signals that a tick has entered and then blocks until the test releases it; the
    // destructor reports which thread ran it.
    struct HeldCore : MetalViewCore {
        ~HeldCore() override { destroyedOn.set_value(std::this_thread::get_id()); }
        void vsync() override
        {
            entered.count_down();
            released.wait();
        }
        std::latch entered{1};
        std::latch released{1};
        std::promise<std::thread::id> destroyedOn;
    };
    struct HeldView : UIMetalView {
        HeldView(std::shared_ptr<HeldCore> core, QWidget* parent)
            : UIMetalView(std::move(core), parent)
        {
        }
    };
    std::shared_ptr<HeldCore> core = MetalViewCore::make<HeldCore>();
    HeldCore& held = *core;
    std::future<std::thread::id> destroyedOn = held.destroyedOn.get_future();
    auto* view = new HeldView(std::move(core), &m_window);
    view->setGeometry(0, 0, 50, 50);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->qualifiedForUpdate(); }));

    m_clock.tick();
    // The tick is now inside vsync() and holds the core it locked from its weak reference, so the
    // view can be deleted underneath it.
    held.entered.wait();
    delete view;
    held.released.count_down();
    // Waiting turns this thread's event loop, so work posted to the main queue can run and destroy
    // the core.
    ASSERT_TRUE(waitUntil([&] { return destroyedOn.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(destroyedOn.get(), std::this_thread::get_id());
}

TEST(MetalHostViewNoDeviceTest, WithoutADeviceTheViewIsEmptyAndNeverTicks)
{
    TestFrameClock& clock = TestFrameClock::install();
    const WithoutRenderDevice noDevice;
    EXPECT_THROW(
        {
            try {
                // Creating a link without a render device throws missingQualifiedHardware; the
                // check rethrows so EXPECT_THROW also sees the exception.
                MetalLink::create();
            } catch (const MetalLink::MetalError& error) {
                EXPECT_EQ(error, MetalLink::MetalError(MetalLink::MetalError::missingQualifiedHardware));
                throw;
            }
        },
        MetalLink::MetalError);

    QWidget window;
    auto* view = new UIMetalView(&window);
    view->resize(50, 50);
    window.show();
    // The constructor caught the error and returned early, so the view has no link and keeps mouse
    // events.
    EXPECT_EQ(view->metalLink(), nullptr);
    EXPECT_FALSE(view->testAttribute(Qt::WA_TransparentForMouseEvents)); // stays interactive
    // The half-built link left the clock again: nothing is subscribed, the next tick stops it.
    EXPECT_EQ(clock.liveSubscribers(), 0);
    clock.tick();
    EXPECT_FALSE(clock.running);
    EXPECT_EQ(view->presentedDrawable(), nullptr);

    // Its layout still marks the gradient for drawing, though nothing can be drawn.
    auto* gradient = new MulticolorGradientView(&window);
    gradient->resize(40, 40);
    gradient->show();
    // The gradient view is marked for rendering although it has no device, and nothing is ever
    // presented.
    EXPECT_TRUE(gradient->needsRender());
    EXPECT_EQ(gradient->presentedDrawable(), nullptr);
}

TEST(TickBacklogTest, ATickRunsOnlyWhenNoNewerOneIsQueuedBehindIt)
{
    // A tick is admitted only when no ticks are pending behind it, whatever their number.
    EXPECT_TRUE(TickBacklog::admits(0));
    EXPECT_FALSE(TickBacklog::admits(1));
    EXPECT_FALSE(TickBacklog::admits(40));
}

// The clock runs at the screen's refresh rate, so the backlog rule must hold at any rate: once the
// clock stops, a slow view has at most one tick left to handle, however long it ran.
TEST_F(MetalHostViewTest, ASlowViewKeepsAtMostOneTickWaitingAtAnyRefreshRate)
{
    using namespace std::chrono;
    struct Case {
        const char* name;
        double hertz;
        milliseconds frame;
    };
    // Each frame takes longer than the clock's interval: 10 ms against about 6.9 ms, 20 against
    // 16.7, 40 against 33.3.
    const Case cases[] = {
        {"144 Hz, 10 ms frames", 144, milliseconds(10)},
        {"60 Hz, 20 ms frames", 60, milliseconds(20)},
        {"30 Hz, 40 ms frames", 30, milliseconds(40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view->setSlowVsync(c.frame);
        const auto interval = duration_cast<steady_clock::duration>(duration<double>(1.0 / c.hertz));
        // About 0.6 s of ticks: 86 at 144 Hz, 36 at 60 Hz and 18 at 30 Hz.
        const int ticks = int(c.hertz * 0.6);
        const int before = m_view->vsyncs();
        std::thread clock([&] {
            auto next = steady_clock::now();
            for (int i = 0; i < ticks; ++i) {
                std::this_thread::sleep_until(next);
                m_clock.tick();
                next += interval;
            }
        });
        clock.join();
        const int atStop = m_view->vsyncs();
        drainTicks(*m_view->metalLink());
        // Once the clock has stopped, at most one more vsync() can come from the ticks still
        // queued.
        EXPECT_LE(m_view->vsyncs() - atStop, 1);
        // The view must still have drawn at least twice while the clock ran.
        EXPECT_GE(m_view->vsyncs() - before, 2);
    }
    m_view->setSlowVsync(milliseconds(0));
}

TEST_F(MetalHostViewTest, TicksQueuedBehindASlowViewDoNotPileUp)
{
    // A 60 ms vsync keeps the first tick busy while the other nine are queued behind it.
    m_view->setSlowVsync(std::chrono::milliseconds(60));
    for (int i = 0; i < 10; ++i)
        m_clock.tick(); // all queued at once behind the first
    drainTicks(*m_view->metalLink());
    // The newest tick, and the first one when it started before the others were queued; the ones
    // in between were skipped in passing.
    EXPECT_GE(m_view->vsyncs(), 1);
    EXPECT_LE(m_view->vsyncs(), 2);
    m_view->setSlowVsync(std::chrono::milliseconds(0));
}
