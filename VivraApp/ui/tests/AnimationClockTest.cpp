/*
 * Checks that animations move by MockClock time, not wall time. A SpringValue going from 0 to 1 is
 * compared at two clock readings with a Recoil built from the interface's default response and
 * damping, then stepped on until it settles exactly once. A NavigationTransitionContext slide is
 * compared with springProgress after its delay, then completed by one more duration.
 */
#include "VivraAppUi/animation/SpringValue.h"
#include "VivraAppUi/panel/NavigationTransitionContext.h"

#include "platform/testing/MockClock.h"
#include "platform/testing/TestSupport.h"

#include "spring/Recoil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

using platform::testing::MockClock;
using platform::testing::waitUntil;

namespace {

// Where a spring of the interface's default stands after t seconds from 0 towards 1.
double referenceSpring(double t)
{
    Recoil recoil;
    // Response is a period in seconds, so angular frequency is 2π over it: a response of 0.5 s
    // gives about 12.57 rad/s.
    recoil.config.angularFrequency = 2 * std::numbers::pi / SpringValue::kDefaultResponse;
    recoil.config.dampingRatio = SpringValue::kDefaultDampingFraction;
    recoil.setCurrent(0, 0);
    recoil.setTarget(1);
    return recoil.update(t);
}

} // namespace

TEST(AnimationClock, ASpringMovesByTheMediaTimeThatPassed)
{
    MockClock clock;
    SpringValue spring(0);
    QSignalSpy settled(&spring, &SpringValue::settled);
    spring.setTarget(1);
    for (const double t : {0.1, 0.25}) {
        clock.set(1000.0 + t);
        ASSERT_TRUE(waitUntil([&] { return spring.value() > 0 && std::abs(spring.value() - referenceSpring(t)) < 1e-9; }))
            << "at " << t << " s the spring stands at " << spring.value() << ", not " << referenceSpring(t);
    }
    EXPECT_TRUE(spring.isMoving());
    // Ten more seconds leave the spring exactly at 1, with one settled signal.
    clock.advance(10);
    ASSERT_TRUE(waitUntil([&] { return !spring.isMoving(); }));
    EXPECT_EQ(spring.value(), 1.0);
    EXPECT_EQ(settled.count(), 1);
}

TEST(AnimationClock, APageSlideFollowsTheMediaTimeAndCompletesAtItsDuration)
{
    MockClock clock;
    const NavigationTransitionContext::SpringTiming timing;
    auto context = std::make_shared<NavigationTransitionContext>(nullptr, nullptr, nullptr, QRectF());
    double progress = -1;
    int completions = 0;
    context->animate(timing, [&](double p) { progress = p; }, [&] { ++completions; });
    const double t = 0.2;
    // The slide waits out its delay, so at delay + 0.2 s its progress must equal springProgress at
    // 0.2 and completion must not have fired yet.
    clock.advance(timing.delay + t);
    ASSERT_TRUE(waitUntil([&] { return progress == NavigationTransitionContext::springProgress(timing, t); }))
        << "progress " << progress;
    EXPECT_EQ(completions, 0);
    clock.advance(timing.duration);
    ASSERT_TRUE(waitUntil([&] { return completions == 1; }));
    EXPECT_EQ(progress, 1.0);
}
