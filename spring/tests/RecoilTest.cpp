#include "spring/Recoil.h"
#include "spring/Recoil2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>

namespace {

Recoil::Configuration config(double omega, double zeta, double threshold = 0, bool stop = false)
{
    return {omega, zeta, threshold, stop};
}

void expectBitsEqual(const Recoil::Parameters& a, const Recoil::Parameters& b)
{
    EXPECT_EQ(a.deltaTime, b.deltaTime);
    EXPECT_EQ(a.posPosCoef, b.posPosCoef);
    EXPECT_EQ(a.posVelCoef, b.posVelCoef);
    EXPECT_EQ(a.velPosCoef, b.velPosCoef);
    EXPECT_EQ(a.velVelCoef, b.velVelCoef);
}

void expectNear(const Recoil::Parameters& actual, const Recoil::Parameters& expected, double tolerance)
{
    EXPECT_NEAR(actual.posPosCoef, expected.posPosCoef, tolerance);
    EXPECT_NEAR(actual.posVelCoef, expected.posVelCoef, tolerance);
    EXPECT_NEAR(actual.velPosCoef, expected.velPosCoef, tolerance);
    EXPECT_NEAR(actual.velVelCoef, expected.velVelCoef, tolerance);
}

} // namespace

TEST(RecoilParameters, MatchTheAnalyticSolutionInEachBranch)
{
    // Reference values from the textbook solution of x'' + 2ζωx' + ω²x = 0 over t = 0.1 s, ω = 4.
    struct Case {
        double zeta;
        Recoil::Parameters expected;
    };
    const double e = std::exp(-0.4);
    const Case cases[] = {
        {1.0, {0.1, e * 1.4, 0.1 * e, -1.6 * e, e * 0.6}},
        {0.5, {0.1, 0.9305870066896368, 0.0802454105466441, -1.2839265687463057, 0.6096053645030604}},
        {2.0, {0.1, 0.95046941997968, 0.04861479184370908, -0.7778366694993456, 0.17263275048033494}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zeta);
        const Recoil::Parameters p = config(4, c.zeta).generateParameters(0.1);
        EXPECT_EQ(p.deltaTime, 0.1);
        expectNear(p, c.expected, 1e-12);
    }
}

TEST(RecoilParameters, CriticalBranchCoversExactlyOneEpsilonAroundOne)
{
    // The critical formulas do not read ζ, so every ratio that takes them gives ζ = 1's bits.
    const Recoil::Parameters critical = config(4, 1.0).generateParameters(0.3);
    for (double zeta : {0.9999999999999998, std::nextafter(1.0, 0.0), 1.0, 1.0000000000000002}) {
        SCOPED_TRACE(zeta);
        expectBitsEqual(config(4, zeta).generateParameters(0.3), critical);
    }
    // One step further out on either side leaves the critical formulas, yet must still be close
    // to them (no blow-up from the tiny √|ζ² − 1|).
    for (double zeta : {0.9999999999999997, 1.0000000000000004}) {
        SCOPED_TRACE(zeta);
        const Recoil::Parameters p = config(4, zeta).generateParameters(0.3);
        EXPECT_FALSE(p == critical);
        expectNear(p, critical, 1e-6);
    }
}

TEST(RecoilParameters, TinyOrNegativeFrequencyAndZeroTimeGiveTheIdentity)
{
    const Recoil::Parameters identity{2.5, 1, 0, 0, 1};
    for (double omega : {0.0, -3.0, 0x1p-53, std::nextafter(0x1p-52, 0.0)}) {
        SCOPED_TRACE(omega);
        for (double zeta : {0.3, 1.0, 3.0})
            expectBitsEqual(config(omega, zeta).generateParameters(2.5), identity);
    }
    // ω = 2^-52 is no longer "below epsilon": the spring moves, if barely.
    EXPECT_FALSE(config(0x1p-52, 1.0).generateParameters(1e20) == identity);

    // A zero step is exactly the identity in the critical and under-damped branches.
    for (double zeta : {1.0, 0.4}) {
        SCOPED_TRACE(zeta);
        expectBitsEqual(config(4, zeta).generateParameters(0), Recoil::Parameters{0, 1, 0, 0, 1});
    }
    expectNear(config(4, 2.5).generateParameters(0), Recoil::Parameters{0, 1, 0, 0, 1}, 1e-12);
}

TEST(RecoilParameters, RatioBelowMinusOneIsNotANumber)
{
    const Recoil::Parameters p = config(4, -1.5).generateParameters(0.1);
    EXPECT_TRUE(std::isnan(p.posPosCoef));
    EXPECT_TRUE(std::isnan(p.velVelCoef));
}

TEST(Recoil, CriticallyDampedQuarterSecondStep)
{
    Recoil spring{config(Recoil::Configuration::defaultAngularFrequency, Recoil::Configuration::defaultDampingRatio),
                  {0, 0, 1}};
    const double returned = spring.update(0.25);
    EXPECT_NEAR(returned, 1 - 2 * std::exp(-1.0), 1e-15);
    EXPECT_EQ(spring.value(), returned);
    EXPECT_NEAR(spring.context.currentVel, 4 * std::exp(-1.0), 1e-15);
    EXPECT_EQ(spring.context.targetPos, 1.0);
}

TEST(Recoil, SnapsOnlyStrictlyInsideTheThreshold)
{
    // Zero frequency keeps position and velocity, so the distance to the target is known exactly.
    struct Case {
        double threshold;
        bool snaps;
    };
    for (const Case& c : {Case{0.0, false}, Case{0.5, false}, Case{0.5000001, true}}) {
        SCOPED_TRACE(c.threshold);
        Recoil spring{config(0, 1, c.threshold), {1.5, 0.25, 1.0}};
        const double returned = spring.update(0.1);
        EXPECT_EQ(returned, c.snaps ? 1.0 : 1.5);
        EXPECT_EQ(spring.value(), returned);
        EXPECT_EQ(spring.context.currentVel, 0.25);
    }

    // Threshold 0 never snaps, even a spring sitting on its target.
    Recoil resting{config(4, 1, 0, true), {1.0, 0.0, 1.0}};
    EXPECT_EQ(resting.update(0.1), 1.0);
}

TEST(Recoil, StopWhenHitTargetDecidesWhetherASnapKeepsTheVelocity)
{
    // Heading for the target fast: the first step ends just short of it and snaps.
    const Recoil::Context context{0.0, 20.0, 1.0};
    Recoil keeps{config(4, 1, 0.2, false), context};
    Recoil stops{config(4, 1, 0.2, true), context};

    for (Recoil* spring : {&keeps, &stops}) {
        EXPECT_EQ(spring->update(0.05), 1.0);
        EXPECT_EQ(spring->value(), 1.0);
    }
    EXPECT_GT(keeps.context.currentVel, 1.0);
    EXPECT_EQ(stops.context.currentVel, 0.0);

    // The surviving velocity carries the spring past the target again; the stopped one stays.
    EXPECT_GT(keeps.update(0.05), 1.2);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(stops.update(0.05), 1.0);
    EXPECT_EQ(stops.context.currentVel, 0.0);
}

TEST(Recoil, NonFiniteInputPropagates)
{
    Recoil spring{config(4, 0.5), {std::numeric_limits<double>::quiet_NaN(), 0, 1}};
    EXPECT_TRUE(std::isnan(spring.update(0.1)));
    EXPECT_TRUE(std::isnan(spring.context.currentVel));
}

TEST(Recoil, SettersAndValueEquality)
{
    Recoil spring{config(4, 1), {0, 0, 0}};
    spring.setCurrent(2, -3);
    spring.setTarget(5);
    spring.setThreshold(0.01);
    EXPECT_EQ(spring.context, (Recoil::Context{2, -3, 5}));
    EXPECT_EQ(spring.config.threshold, 0.01);

    Recoil copy = spring;
    copy.update(0.1);
    EXPECT_EQ(spring.value(), 2.0); // copies do not share state
    EXPECT_NE(copy, spring);

    // Positive and negative zero are equal and must hash alike, everywhere a double is hashed.
    const Recoil a{config(4, 1), {0.0, 0.0, 1}};
    const Recoil b{config(4, 1), {-0.0, -0.0, 1}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Recoil>{}(a), std::hash<Recoil>{}(b));
    EXPECT_EQ(std::hash<Recoil2D::Vec2D>{}({0.0, -0.0}), std::hash<Recoil2D::Vec2D>{}({-0.0, 0.0}));
    EXPECT_EQ(std::hash<Recoil::Parameters>{}({-0.0, 1, 0, 0, 1}), std::hash<Recoil::Parameters>{}({0.0, 1, 0, 0, 1}));

    // Every field takes part.
    const std::function<void(Recoil&)> changes[] = {
        [](Recoil& r) { r.config.angularFrequency = 5; },
        [](Recoil& r) { r.config.dampingRatio = 0.5; },
        [](Recoil& r) { r.config.threshold = 0.1; },
        [](Recoil& r) { r.config.stopWhenHitTarget = true; },
        [](Recoil& r) { r.context.currentPos = 0.5; },
        [](Recoil& r) { r.context.currentVel = 0.5; },
        [](Recoil& r) { r.context.targetPos = 0.5; },
    };
    std::unordered_set<Recoil> set{a};
    for (const auto& change : changes) {
        Recoil changed = a;
        change(changed);
        EXPECT_NE(changed, a);
        set.insert(changed);
    }
    EXPECT_EQ(set.size(), 8u);
}

TEST(Recoil2D, StartsBothAxesAlikeAndStepsThemIndependently)
{
    Recoil2D spring(config(4, 1, 0.05, true), {0.3, 0, 1});
    EXPECT_EQ(spring.x.value(), 0.3);
    EXPECT_EQ(spring.y.value(), 0.3);
    EXPECT_EQ(spring.x, spring.y);

    spring.setCurrent({0.0, 0.96}, {1.0, 0.0});
    spring.setTarget({1.0, 1.0});
    Recoil loneX = spring.x;
    const Recoil2D::Vec2D moved = spring.update(0.1);
    EXPECT_EQ(moved.x, loneX.update(0.1));
    EXPECT_EQ(moved.y, 1.0); // only y is close enough to snap
    EXPECT_LT(moved.x, 1.0);
    EXPECT_EQ(spring.y.context.currentVel, 0.0);
}

TEST(Recoil2D, SetConfigAndThresholdKeepTheMotionState)
{
    Recoil2D spring(config(4, 1), {0.3, 0, 1});
    spring.setCurrent({0.1, 0.2}, {0.3, 0.4});
    spring.setTarget({0.5, 0.6});

    spring.setConfig(config(9, 0.7, 0.01, true));
    spring.setThreshold(0.02);
    EXPECT_EQ(spring.x.context, (Recoil::Context{0.1, 0.3, 0.5}));
    EXPECT_EQ(spring.y.context, (Recoil::Context{0.2, 0.4, 0.6}));
    EXPECT_EQ(spring.x.config, config(9, 0.7, 0.02, true));
    EXPECT_EQ(spring.y.config, config(9, 0.7, 0.02, true));
}
