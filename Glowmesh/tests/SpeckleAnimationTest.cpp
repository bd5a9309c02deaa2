/*
 * Checks how AnimatedMulticolorGradientView drives its eight speckles from setColors and clock
 * ticks. The tests cover placement, enabling, cross-fades, frame limiting, step capping and when
 * the view reports it is animating. The fixture installs a TestFrameClock before the view
 * subscribes and uses a MockClock starting at 1024.0 as the view's notion of now. tick advances
 * that clock and calls vsync on the main thread, so each tick is one frame, 1/60 s by default. The
 * last test checks lerp on its own.
 */
#include "ViewTestSupport.h"

#include "Glowmesh/AnimatedMulticolorGradientView.h"
#include "Glowmesh/Lerpable.h"
#include "Glowmesh/TinctureBridge.h"
#include "Glowmesh/VivraPreset.h"

#include <platform/Random.h>
#include <platform/testing/MockClock.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Speckle = AnimatedMulticolorGradientView::Speckle;
using CoordinateVec2D = MulticolorGradientView::Parameters::ColorStop::CoordinateVec2D;

// Lerpable must hold for the colour, scalar and coordinate types the speckles interpolate.
static_assert(Lerpable<Tincture>);
static_assert(Lerpable<float>);
static_assert(Lerpable<double>);
static_assert(Lerpable<CoordinateVec2D>);

namespace {

Tincture rgb(double r, double g, double b, double a = 1.0)
{
    return {{r, g, b, a}, Tincture::Space::rgb};
}

// Stored in lab with all zeros, which is the colour a speckle has before any setColors call.
const Tincture kTransparentBlack{{0, 0, 0, 0}, Tincture::Space::lab};

class SpeckleAnimationTest : public ::testing::Test {
protected:
    // One tick of the frame clock, delivered here on the main thread, dt seconds after the last.
    void tick(double dt = 1.0 / 60.0)
    {
        m_clock.advance(dt);
        m_view.vsync();
    }

    // Collects each speckle's fade position in speckle order; 1.0 means the fade is done and 0.0
    // means it has just restarted.
    std::vector<double> progresses() const
    {
        std::vector<double> result;
        for (const Speckle& speckle : m_view.speckles())
            result.push_back(speckle.transitionProgress.context.currentPos);
        return result;
    }

    TestFrameClock& m_frames = TestFrameClock::install(); // before the view subscribes
    // The start time 1024.0 is the stamp a new view records for its last parameter update.
    platform::testing::MockClock m_clock{1024.0};
    AnimatedMulticolorGradientView m_view;
};

} // namespace

TEST_F(SpeckleAnimationTest, ANewViewHasEightDisabledSpecklesAtRestAndAnEmptyStopList)
{
    const std::vector<Speckle> speckles = m_view.speckles();
    ASSERT_EQ(speckles.size(), 8u);
    for (const Speckle& speckle : speckles) {
        EXPECT_FALSE(speckle.enabled);
        EXPECT_EQ(speckle.targetColor, kTransparentBlack);
        // Every fade starts out settled, so a fresh speckle shows its target colour with nothing
        // in progress.
        EXPECT_EQ(speckle.transitionProgress.context, (Recoil::Context{1.0, 0, 1.0}));
        EXPECT_EQ(speckle.transitionProgress.config, AnimatedMulticolorGradientView::crossFadeConfiguration());
        EXPECT_EQ(speckle.position.x.config, AnimatedMulticolorGradientView::driftConfiguration());
        EXPECT_EQ(speckle.position.x.context.currentPos, speckle.position.x.context.targetPos);
    }
    // A new view counts as modified, and its update stamp is the construction time from the mock
    // clock.
    EXPECT_TRUE(m_view.renderInputWasModified());
    EXPECT_EQ(m_view.lastRenderParametersUpdate(), 1024.0);
    // With every speckle disabled, the rendered stop list is empty.
    m_view.updateRenderParameters(0);
    EXPECT_TRUE(m_view.parameters().points.empty());
}

TEST_F(SpeckleAnimationTest, PlacementDrawsEachCoordinateFromTheClosed53BitUnitInterval)
{
    // Seeding again after construction replays the same draws the constructor used, x then y for
    // each speckle.
    platform::RandomSource::seed(42);
    AnimatedMulticolorGradientView view;
    platform::RandomSource::seed(42);
    for (const Speckle& speckle : view.speckles()) {
        // A draw from 0..2^53 inclusive scaled by 2^-53 covers [0, 1] with both ends included; a
        // draw of 2^53 gives exactly 1.0.
        const double x = double(platform::RandomSource::uniformInclusive(std::uint64_t(1) << 53)) * 0x1p-53;
        const double y = double(platform::RandomSource::uniformInclusive(std::uint64_t(1) << 53)) * 0x1p-53;
        EXPECT_EQ(speckle.position.x.context.currentPos, x);
        EXPECT_EQ(speckle.position.y.context.currentPos, y);
        EXPECT_EQ(speckle.position.x.context.targetPos, x);
        EXPECT_EQ(speckle.position.y.context.targetPos, y);
    }
}

TEST_F(SpeckleAnimationTest, SetColorsEnablesAndCyclesSpecklesByTheRules)
{
    std::vector<Tincture> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(rgb(20 * i, 100, 255 - 20 * i));
    const std::vector<Tincture> three(ten.begin(), ten.begin() + 3);
    struct Case {
        const char* name;
        std::vector<Tincture> colors;
        bool repeats;
        std::vector<int> expected; // colour index per speckle, -1 for disabled
    };
    // Without repeat, colours fill speckles in order and the rest are disabled; with repeat,
    // speckle i takes colour i % n. Ten colours use only the first eight, and an empty list
    // enables speckle 0, or all eight with repeat, as transparent black.
    const Case cases[] = {
        {"three", three, false, {0, 1, 2, -1, -1, -1, -1, -1}},
        {"three repeated", three, true, {0, 1, 2, 0, 1, 2, 0, 1}},
        {"ten", ten, false, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"ten repeated", ten, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"empty", {}, false, {0, -1, -1, -1, -1, -1, -1, -1}},
        {"empty repeated", {}, true, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view.setColors(c.colors, false, c.repeats);
        const std::vector<Speckle> speckles = m_view.speckles();
        for (int i = 0; i < 8; ++i) {
            const int index = c.expected[std::size_t(i)];
            EXPECT_EQ(speckles[std::size_t(i)].enabled, index >= 0) << i;
            if (index < 0)
                continue;
            // Targets are stored converted to lab, so the expected value goes through the same
            // conversion.
            const Tincture expected = c.colors.empty() ? kTransparentBlack : c.colors[std::size_t(index)].color(Tincture::Space::lab);
            EXPECT_EQ(speckles[std::size_t(i)].targetColor, expected) << i;
            // Without animation the previous colour equals the target and the fade is complete.
            EXPECT_EQ(speckles[std::size_t(i)].previousColor, expected) << i;
            EXPECT_EQ(speckles[std::size_t(i)].transitionProgress.context.currentPos, 1.0);
        }
    }
}

TEST_F(SpeckleAnimationTest, OnlySpecklesThatReceiveAChangedColourRestartTheirFade)
{
    std::vector<Tincture> colors{rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)};
    m_view.setColors(colors, false, true);
    // Passing the same colours again, even animated, restarts no fade.
    m_view.setColors(colors, true, true);
    EXPECT_EQ(progresses(), std::vector<double>(8, 1.0));

    colors[1] = rgb(255, 255, 0);
    m_view.setColors(colors, true, true);
    // With repeat over three colours, speckles 1, 4 and 7 hold colour 1 (i % 3 == 1), so only
    // those three restart at 0.
    EXPECT_EQ(progresses(), (std::vector<double>{1, 0, 1, 1, 0, 1, 1, 0}));

    // Half-way through, a new colour starts from the colour shown, so nothing jumps.
    m_view.setSpeed(0);
    for (int i = 0; i < 120; ++i)
        tick();
    const Speckle before = m_view.speckles()[1];
    ASSERT_GT(before.transitionProgress.context.currentPos, 0.1);
    ASSERT_LT(before.transitionProgress.context.currentPos, 0.9);
    colors[1] = rgb(0, 255, 255);
    m_view.setColors(colors, true, true);
    const Speckle after = m_view.speckles()[1];
    // The new fade starts from the blended colour on screen, so the displayed colour does not
    // change at that moment.
    EXPECT_EQ(after.previousColor, before.color());
    EXPECT_EQ(after.color(), before.color());
    EXPECT_EQ(after.targetColor, colors[1].color(Tincture::Space::lab));
}

TEST_F(SpeckleAnimationTest, ACrossFadeTakesItsTimeScaledByTransitionSpeed)
{
    struct Case {
        double transitionSpeed;
        double seventyOnePercentAt;
        double snapAt;
    };
    // Doubling the transition speed halves both times: 5 s becomes 2.5 s and 23.5 s becomes 11.75
    // s.
    for (const Case c : {Case{1, 5, 23.5}, Case{2, 2.5, 11.75}}) {
        SCOPED_TRACE(c.transitionSpeed);
        AnimatedMulticolorGradientView view;
        view.setSpeed(0);
        view.setTransitionSpeed(c.transitionSpeed);
        view.setColors(std::vector{rgb(255, 0, 0)}, false, false);
        view.setColors(std::vector{rgb(0, 0, 255)}, true, false);
        int ticks = 0;
        double progress = 0;
        // 3600 ticks is a 60 s cap in case the fade never reaches 1.0.
        while (progress < 1.0 && ticks < 60 * 60) {
            m_clock.advance(1.0 / 60.0);
            view.vsync();
            ++ticks;
            progress = view.speckles()[0].transitionProgress.context.currentPos;
            // At speed 1 this check falls on tick 300, five seconds in, where progress is about
            // 0.7127.
            if (ticks == int(c.seventyOnePercentAt * 60)) {
                EXPECT_NEAR(progress, 0.7127, 0.003);
            }
        }
        // The fade ends exactly at 1.0, not short of it, and the colour is then exactly the
        // target.
        EXPECT_EQ(progress, 1.0);
        EXPECT_NEAR(ticks / 60.0, c.snapAt, 0.1);
        EXPECT_EQ(view.speckles()[0].color(), rgb(0, 0, 255).color(Tincture::Space::lab));
    }
}

TEST_F(SpeckleAnimationTest, APausedViewIgnoresTicksUntilAnInputIsSet)
{
    m_view.setSpeed(0);
    m_view.setColors(std::vector{rgb(10, 20, 30)}, false, false);
    // The first tick takes the pending colour change, which clears the modified flag.
    tick(); // takes the pending changes
    ASSERT_FALSE(m_view.renderInputWasModified());
    const std::vector<Speckle> before = m_view.speckles();
    const double stamp = m_view.lastRenderParametersUpdate();
    for (int i = 0; i < 10; ++i)
        tick();
    // With speed 0 and no new input, ticks leave the stamp and the positions untouched.
    EXPECT_EQ(m_view.lastRenderParametersUpdate(), stamp);
    EXPECT_EQ(m_view.speckles()[0].position, before[0].position);
    EXPECT_FALSE(m_view.shouldRenderNextFrameWithinSynchornization());

    // Setting an input to its current value lets exactly one update through.
    m_view.setBias(m_view.bias());
    tick();
    const double updated = m_view.lastRenderParametersUpdate();
    // The let-through update is stamped with the clock time of the tick that took it.
    EXPECT_EQ(updated, m_clock.now());
    tick();
    tick();
    // Later ticks skip updates again until another input is set.
    EXPECT_EQ(m_view.lastRenderParametersUpdate(), updated);

    // A new bias reaches the parameters; positions stay where they are (a close target may still
    // be drawn anew).
    m_view.setBias(0.5);
    tick();
    EXPECT_EQ(m_view.parameters().bias, 0.5);
    // Changing the bias does not move any speckle's current position.
    EXPECT_EQ(m_view.speckles()[0].position.x.context.currentPos, before[0].position.x.context.currentPos);
    EXPECT_EQ(m_view.speckles()[0].position.y.context.currentPos, before[0].position.y.context.currentPos);
}

TEST_F(SpeckleAnimationTest, TheFrameLimiterWaitsHalfAFrameOfTheLimitSinceTheLastRender)
{
    m_view.metalLink()->updateDrawableSize(QRectF(0, 0, 4, 4));
    m_view.setColors(std::vector{rgb(255, 0, 0), rgb(0, 255, 0)}, false, false);
    struct Case {
        int frameLimit;
        std::vector<bool> renders; // per tick of 1/64 s
    };
    // Half a frame at a limit of 30 is 1/60 s; one 1/64 s tick is shorter, so a render happens
    // only every second tick. A limit of 0 renders on every tick.
    for (const Case& c : {Case{30, {false, true, false, true, false, true}}, Case{0, {true, true, true, true, true, true}}}) {
        SCOPED_TRACE(c.frameLimit);
        m_view.setFrameLimit(c.frameLimit);
        // A one-second tick renders at once and resets the reference time for the ticks that
        // follow.
        tick(1.0); // a render long after the last one
        for (bool expected : c.renders) {
            const double before = m_view.lastRenderExecution();
            tick(1.0 / 64.0);
            EXPECT_EQ(m_view.lastRenderExecution() != before, expected);
        }
    }
}

TEST_F(SpeckleAnimationTest, AStepAfterAGapIsCappedAtOneFrameOfTheLimit)
{
    struct Case {
        int frameLimit;
        double step;
    };
    // After a 2 s gap a step is capped at one frame of the limit, 1/20 s for 20; a limit of 0 or
    // below falls back to 1/60 s.
    for (const Case c : {Case{0, 1.0 / 60.0}, Case{20, 1.0 / 20.0}, Case{-5, 1.0 / 60.0}}) {
        SCOPED_TRACE(c.frameLimit);
        AnimatedMulticolorGradientView view;
        view.setFrameLimit(c.frameLimit);
        view.setSpeed(2);
        view.setColors(std::vector{rgb(255, 0, 0)}, false, false);
        view.setColors(std::vector{rgb(0, 0, 255)}, true, false);
        m_clock.advance(1.0 / 60.0);
        view.vsync(); // settles the pending input
        const Speckle before = view.speckles()[0];
        m_clock.advance(2.0);
        view.vsync();
        const Speckle after = view.speckles()[0];

        Recoil fade = before.transitionProgress;
        fade.update(c.step);
        EXPECT_DOUBLE_EQ(after.transitionProgress.context.currentPos, fade.context.currentPos);
        Recoil2D drift = before.position;
        // Drift advances by speed times step times 0.5; at speed 2 and a 1/60 s step that is 1/60
        // s.
        drift.update(2 * c.step * 0.5);
        EXPECT_DOUBLE_EQ(after.position.x.context.currentPos, drift.x.context.currentPos);
        EXPECT_DOUBLE_EQ(after.position.y.context.currentPos, drift.y.context.currentPos);
    }
}

// What a host reads to know whether the picture may still change, and the frames it got.
TEST_F(SpeckleAnimationTest, AnimatingUntilTheTicksHaveNothingLeftToDrawAndEveryPresentedFrameCounts)
{
    m_view.metalLink()->updateDrawableSize(QRectF(0, 0, 4, 4));
    m_view.setColors(std::vector{rgb(255, 0, 0), rgb(0, 255, 0)}, false, false);
    EXPECT_TRUE(m_view.isAnimating()) << "drifting at the default speed";
    const qulonglong first = m_view.presentedFrameCount();
    tick();
    tick();
    // While drifting, each tick presents one frame.
    EXPECT_EQ(m_view.presentedFrameCount(), first + 2);

    m_view.setSpeed(0);
    // Even at speed 0 the view is animating until the changed speed has been drawn, which takes
    // one tick.
    EXPECT_TRUE(m_view.isAnimating()) << "the changed input is still to be drawn";
    tick();
    EXPECT_FALSE(m_view.isAnimating());
    const qulonglong still = m_view.presentedFrameCount();
    for (int i = 0; i < 5; ++i)
        tick();
    // An idle view presents nothing on its ticks.
    EXPECT_EQ(m_view.presentedFrameCount(), still);

    // A cross-fade animates until it is complete, then nothing moves again.
    m_view.setColors(std::vector{rgb(0, 0, 255), rgb(255, 255, 0)}, true, false);
    tick();
    int ticks = 1;
    for (; m_view.isAnimating() && ticks < 60 * 60; ++ticks) {
        // While animating, the fade is never complete with the input also unmodified, since that
        // state means there is nothing left to draw.
        EXPECT_FALSE(m_view.isColorTransitionCompleted() && !m_view.renderInputWasModified());
        tick();
    }
    EXPECT_TRUE(m_view.isColorTransitionCompleted());
    // One frame is presented per tick of the fade, counting the tick that started it.
    EXPECT_EQ(m_view.presentedFrameCount(), still + qulonglong(ticks));
    tick();
    EXPECT_EQ(m_view.presentedFrameCount(), still + qulonglong(ticks));

    // A stopped view draws nothing on its ticks, whatever its speed.
    m_view.setSpeed(1);
    m_view.setRenderExecutionStatus(MulticolorGradientView::RenderExecutionStatus::temporaryStopped);
    // temporaryStopped reports not animating even at speed 1.
    EXPECT_FALSE(m_view.isAnimating());
    m_view.setRenderExecutionStatus(MulticolorGradientView::RenderExecutionStatus::normal);
    EXPECT_TRUE(m_view.isAnimating());

    // Nor does a view whose clock stands still (a dark screen), whatever waits to be drawn.
    m_view.setSpeed(0);
    // With the display link stopped, the view reports not animating even though a change is
    // waiting.
    m_frames.stopDisplayLink();
    EXPECT_FALSE(m_view.isAnimating());
    m_frames.startDisplayLink();
    EXPECT_TRUE(m_view.isAnimating()) << "the changed input is still to be drawn";
}

TEST_F(SpeckleAnimationTest, ADriftTargetWithinAnEighthOnEitherAxisIsReplaced)
{
    m_view.setSpeed(0);
    m_view.alteringSpeckles([](std::vector<Speckle>& speckles) {
        // Target 0.6 is 0.1 from 0.5 on x, within 1/8, so it is replaced even though y is far.
        speckles[0].position.setCurrent({0.5, 0.5}, {0, 0});
        speckles[0].position.setTarget({0.6, 0.95}); // close on x only
        speckles[1].position.setCurrent({0.5, 0.5}, {0, 0});
        // This target is 0.4 away on both axes, so it is kept.
        speckles[1].position.setTarget({0.9, 0.1}); // far on both axes
    });
    // updateRenderParameters is where close targets are checked and replaced.
    m_view.updateRenderParameters(0);
    const std::vector<Speckle> speckles = m_view.speckles();
    EXPECT_NE(speckles[0].position.x.context.targetPos, 0.6);
    EXPECT_EQ(speckles[1].position.x.context.targetPos, 0.9);
    EXPECT_EQ(speckles[1].position.y.context.targetPos, 0.1);
}

TEST_F(SpeckleAnimationTest, EveryColourFormBridgesThroughRgb)
{
    const VivraPreset preset = VivraPreset::sunset;
    std::vector<Tincture> expected;
    for (const platform::PlatformColor& color : preset.colors())
        expected.push_back(tinctureFromPlatformColor(color, Tincture::Space::rgb).color(Tincture::Space::lab));

    const auto targets = [&] {
        std::vector<Tincture> result;
        for (const Speckle& speckle : m_view.speckles())
            if (speckle.enabled)
                result.push_back(speckle.targetColor);
        return result;
    };
    m_view.setColors(preset, false, false);
    EXPECT_EQ(targets(), expected);
    m_view.setColors(std::vector<Tincture>{}, false, false);
    // The same preset passed through a VivraColors reference and as a plain colour list gives the
    // same targets.
    m_view.setColors(static_cast<const VivraColors&>(preset), false, false);
    EXPECT_EQ(targets(), expected);
    m_view.setColors(std::vector<Tincture>{}, false, false);
    m_view.setColors(preset.colors(), false, false);
    EXPECT_EQ(targets(), expected);

    // The preset with fresh opacities on every read restarts every fade on every call.
    m_view.setColors(VivraPreset(VivraPreset::appleIntelligence), false, false);
    m_view.setColors(VivraPreset(VivraPreset::appleIntelligence), true, false);
    // Every speckle restarted because every colour read back with a new alpha.
    for (double progress : progresses())
        EXPECT_EQ(progress, 0.0);
}

TEST(LerpableTest, BlendsAreLinearUnclampedAndExactAtTheEnds)
{
    const Tincture from{{10, 20, 30, 0.5}, Tincture::Space::lab};
    const Tincture to{{255, 0, 0, 1}, Tincture::Space::rgb};
    // A Tincture blend returns from exactly at 0 or below and to exactly at 1 or above.
    EXPECT_EQ(lerp(from, to, 0.0), from);
    EXPECT_EQ(lerp(from, to, -2.0), from);
    EXPECT_EQ(lerp(from, to, 1.0), to);
    EXPECT_EQ(lerp(from, to, 7.0), to);
    // In between: from's space, to's numbers as they are.
    EXPECT_EQ(lerp(from, to, 0.5), (Tincture{{132.5, 10, 15, 0.75}, Tincture::Space::lab}));
    // Scalars and coordinates extrapolate beyond 0..1, unlike Tincture: 1.5 of 0..10 gives 15 and
    // -0.5 gives -5.
    EXPECT_EQ(lerp(0.0, 10.0, 1.5), 15.0);
    EXPECT_EQ(lerp(0.0f, 10.0f, -0.5), -5.0f);
    EXPECT_EQ(lerp(CoordinateVec2D{0, 1}, CoordinateVec2D{1, 3}, 0.25), (CoordinateVec2D{0.25, 1.5}));
}
