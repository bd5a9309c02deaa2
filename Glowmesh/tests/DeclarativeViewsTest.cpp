/*
 * Tests the binding type and the declarative gradient views built on it: how a VivraView's inputs
 * and colour forms reach its animated gradient, how a static MulticolorGradient takes its bound
 * parameters, and what a preset view draws in a shown window, checked against the scalar reference
 * kernel. Most views are built on read-write bindings to the fixture's m_in, so a test changes
 * that state directly and then calls refresh() to push the change through to the gradient view.
 */
#include "ViewTestSupport.h"

#include "AnimatedMulticolorGradientViewRepresentable_p.h"
#include "Glowmesh/AnimatedGradientInputs.h"
#include "Glowmesh/AnimatedMulticolorGradientView.h"
#include "Glowmesh/TinctureBridge.h"
#include "Glowmesh/VivraColors.h"
#include "Glowmesh/VivraView.h"
#include "MulticolorGradientViewRepresentable_p.h"
#include "MulticolorGradient_p.h"

#include <GlowmeshKernel/BlendColors.h>
#include <platform/Binding.h>
#include <platform/testing/MockClock.h>
#include <platform/testing/TestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using platform::Binding;
using platform::PlatformColor;
using platform::testing::waitUntil;
using Status = MulticolorGradientView::RenderExecutionStatus;
using ColorList = std::vector<PlatformColor>;

namespace {

template <class T>
Binding<T> bindTo(T& value)
{
    // Both closures capture the variable by reference: reads see later changes and writes land in
    // it, so the variable must outlive the binding and all its copies.
    return Binding<T>([&value] { return value; }, [&value](const T& v) { value = v; });
}

// The caller's own colours.
std::unique_ptr<VivraView> makeView(AnimatedGradientInputs& in)
{
    // The fixture's m_in supplies every input, colours included.
    return std::make_unique<VivraView>(bindTo(in));
}

// The colours of color, the other inputs from in.
template <class Color>
std::unique_ptr<VivraView> makeView(Color color, AnimatedGradientInputs& in)
{
    // A VivraView takes its colours from the colour argument and the other inputs from in.
    return std::make_unique<VivraView>(std::move(color), bindTo(in));
}

std::vector<double> progresses(const VivraView& view)
{
    // One transition progress per speckle: the tests read 1.0 as a speckle that already shows its
    // target colour and 0.0 as one whose fade has just begun.
    std::vector<double> result;
    for (const auto& speckle : view.gradientView()->speckles())
        result.push_back(speckle.transitionProgress.context.currentPos);
    return result;
}

struct TwoColors final : VivraColors {
    // A colour object with two fixed colours, which the "colour source" case expects as the
    // enabled speckles' targets.
    ColorList colors() const override { return {make(255, 0, 0, 255), make(0, 255, 0, 128)}; }
};

class DeclarativeViewsTest : public ::testing::Test {
protected:
    // Each test starts with a freshly installed test frame clock; the window test installs it
    // again to get a reference it can tick.
    void SetUp() override { TestFrameClock::install(); }
    // The caller's state behind a VivraView's inputs.
    AnimatedGradientInputs m_in{.colors = {PlatformColor::fromRgb(1, 0, 0), PlatformColor::fromRgb(0, 0, 1)},
                                .speed = 0,
                                .transitionSpeed = 2};
};

} // namespace

TEST(BindingTest, ReadWriteReadOnlyAndConstantForms)
{
    int source = 1;
    const Binding<int> readWrite = bindTo(source);
    const Binding<int> copy = readWrite;
    // The copy shares the read-write binding's closures, so writing through the copy changes the
    // source and reads through the original.
    copy.set(5);
    EXPECT_EQ(source, 5);
    EXPECT_EQ(readWrite.get(), 5);
    EXPECT_FALSE(readWrite.isReadOnly());

    const auto readOnly = Binding<int>::readOnly([&] { return source * 2; });
    // Writes to a read-only binding are ignored; its value is recomputed from the source on each
    // read, 5 * 2 = 10.
    readOnly.set(100);
    EXPECT_EQ(source, 5);
    EXPECT_EQ(readOnly.get(), 10);
    EXPECT_TRUE(readOnly.isReadOnly());

    const auto constant = Binding<int>::constant(7);
    // A constant keeps its value whatever is written to it.
    constant.set(8);
    EXPECT_EQ(constant.get(), 7);
}

TEST_F(DeclarativeViewsTest, InputsReachTheGradientInOrderAndOnlyLaterColourChangesFade)
{
    m_in.frameLimit = 24;
    m_in.renderScale = 0.5;
    m_in.speed = 0.25;
    m_in.bias = 0.02;
    m_in.noise = 3;
    const auto view = makeView(m_in);
    AnimatedMulticolorGradientView& gradient = *view->gradientView();
    EXPECT_EQ(gradient.frameLimit(), 24);
    EXPECT_EQ(gradient.renderScale(), 0.5);
    EXPECT_EQ(gradient.speed(), 0.25);
    EXPECT_EQ(gradient.bias(), 0.02);
    EXPECT_EQ(gradient.noise(), 3);
    EXPECT_EQ(gradient.transitionSpeed(), 2);
    EXPECT_EQ(gradient.renderExecutionStatus(), Status::normal);
    EXPECT_EQ(progresses(*view), std::vector<double>(8, 1.0)); // the first colours show at once
    // Two input colours enable the first two of the eight speckles, each aiming at its colour
    // converted to Lab.
    const auto speckles = gradient.speckles();
    EXPECT_TRUE(speckles[1].enabled);
    EXPECT_FALSE(speckles[2].enabled);
    EXPECT_EQ(speckles[1].targetColor, tinctureFromPlatformColor(m_in.colors[1], Tincture::Space::lab));

    view->refresh(); // unchanged: nothing fades
    EXPECT_EQ(progresses(*view), std::vector<double>(8, 1.0));

    // Changing only the second colour restarts the fade of speckle 1 and leaves speckle 0
    // finished.
    m_in.colors[1] = PlatformColor::fromRgb(0, 1, 0);
    view->refresh();
    EXPECT_EQ(progresses(*view)[0], 1.0);
    EXPECT_EQ(progresses(*view)[1], 0.0);

    // With a transition speed of zero a colour change takes effect at once: speckle 0 stays at
    // progress 1 with its new target.
    m_in.transitionSpeed = 0;
    m_in.colors[0] = PlatformColor::fromRgb(1, 1, 1);
    view->refresh();
    EXPECT_EQ(progresses(*view)[0], 1.0);
    EXPECT_EQ(gradient.speckles()[0].targetColor, tinctureFromPlatformColor(m_in.colors[0], Tincture::Space::lab));

    // pauseRender switches the gradient's execution status to temporarily stopped, and clearing it
    // again returns the status to normal.
    m_in.pauseRender = true;
    view->refresh();
    EXPECT_EQ(gradient.renderExecutionStatus(), Status::temporaryStopped);
    m_in.pauseRender = false;
    view->refresh();
    EXPECT_EQ(gradient.renderExecutionStatus(), Status::normal);
}

TEST_F(DeclarativeViewsTest, EveryColourFormReadsItsSourceAndOnlyTheFirstWritesBack)
{
    const ColorList fixed{PlatformColor::fromRgb(0.2, 0.4, 0.6)};
    VivraPreset presetValue = VivraPreset::ocean;
    struct Case {
        const char* name;
        std::unique_ptr<VivraView> view;
        ColorList expected;
    };
    std::vector<Case> cases;
    // Each case pairs one constructor form with the colours it should show; all five share m_in
    // for the other inputs.
    cases.push_back({"binding", makeView(m_in), m_in.colors});
    cases.push_back({"list", makeView(fixed, m_in), fixed});
    cases.push_back({"preset binding", makeView(bindTo(presetValue), m_in), VivraPreset(VivraPreset::ocean).colors()});
    cases.push_back({"preset", makeView(VivraPreset(VivraPreset::love), m_in), VivraPreset(VivraPreset::love).colors()});
    cases.push_back({"colour source", makeView(std::shared_ptr<const VivraColors>(std::make_shared<TwoColors>()), m_in),
                     TwoColors().colors()});
    const ColorList written{PlatformColor::fromRgb(0, 0, 0)};
    // For each form the colour binding reads the expected list, the enabled speckles target
    // exactly those colours in Lab, and then the same black list is written through the binding.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.view->color().get(), c.expected);
        std::vector<Tincture> targets;
        for (const auto& speckle : c.view->gradientView()->speckles())
            if (speckle.enabled)
                targets.push_back(speckle.targetColor);
        std::vector<Tincture> expected;
        for (const PlatformColor& color : c.expected)
            expected.push_back(tinctureFromPlatformColor(color, Tincture::Space::lab));
        EXPECT_EQ(targets, expected);
        c.view->color().set(written);
    }
    EXPECT_EQ(m_in.colors, written); // only the binding form reaches its source
    // The fixed list ignored the write and still reads as before.
    EXPECT_EQ(cases[1].view->color().get(), fixed);
    // The other inputs are the source's own in every form, and writes to them reach it.
    cases[3].view->noise().set(5);
    EXPECT_EQ(m_in.noise, 5);
    // The colour-object view reads the same m_in, so it sees the noise written through the
    // fixed-preset view.
    EXPECT_EQ(cases[4].view->noise().get(), 5);

    // A bound preset is read again on every evaluation.
    presetValue = VivraPreset::lemon;
    EXPECT_EQ(cases[2].view->color().get(), VivraPreset(VivraPreset::lemon).colors());
}

TEST_F(DeclarativeViewsTest, StaticGradientTakesItsBoundParametersAndEqualOnesDrawNothing)
{
    using Parameters = MulticolorGradientView::Parameters;
    // One red stop in the middle; the remaining numbers give the bias, power and noise.
    Parameters value{{{Tincture{{255, 0, 0, 1}, Tincture::Space::rgb}, {0.5, 0.5}}}, 0.01, 4.0, 0};
    MulticolorGradient bound(bindTo(value));
    EXPECT_EQ(bound.gradientView()->parameters(), value);
    // A newly bound view needs a render; once rendered, a refresh with unchanged parameters leaves
    // it clean, and a changed noise marks it again.
    EXPECT_TRUE(bound.gradientView()->needsRender());
    bound.gradientView()->renderIfNeeded();
    bound.refresh();
    EXPECT_FALSE(bound.gradientView()->needsRender());
    value.noise = 2;
    bound.refresh();
    EXPECT_TRUE(bound.gradientView()->needsRender());

    // Built from a value the parameters binding ignores writes, so the refresh still applies the
    // original parameters.
    MulticolorGradient fixed(value);
    fixed.parameters().set(Parameters{});
    fixed.refresh();
    EXPECT_EQ(fixed.gradientView()->parameters(), value);

    MulticolorGradientViewRepresentable representable(Binding<Parameters>::constant(value));
    // The representable makes a view with no parent, owned here, that carries the binding's value.
    std::unique_ptr<MulticolorGradientView> made(representable.makeUIView(nullptr));
    EXPECT_EQ(made->parameters(), value);
}

TEST_F(DeclarativeViewsTest, APresetViewInAWindowDrawsMovingFramesInThePresetsColours)
{
    // A mock clock the tick loops advance by one sixtieth of a second before each tick.
    platform::testing::MockClock clock(2048.0);
    TestFrameClock& frames = TestFrameClock::install();
    m_in.speed = 1;
    QWidget window;
    window.resize(120, 80);
    m_in.repeats = true;
    // The preset supplies the colours; speed 1 and repeats come from m_in.
    auto view = makeView(VivraPreset(VivraPreset::sunset), m_in);
    view->setParent(&window);
    view->setGeometry(window.rect());
    window.show();
    AnimatedMulticolorGradientView& gradient = *view->gradientView();
    ASSERT_TRUE(waitUntil([&] { return !gradient.captureImage().isNull(); })); // drawn by the layout
    // Ticks draw only once the window system has exposed the window, which it tells later.
    ASSERT_TRUE(waitUntil([&] { return gradient.qualifiedForUpdate(); }));

    // Each tick is rendered off the main thread and presented on it.
    const QImage first = gradient.captureImage();
    // A tick queued behind a slow frame may be skipped (slow sanitizer builds): tick again then.
    const auto renderOneTick = [&] {
        // Ticks up to 20 times until lastRenderExecution changes; it returns false if a queued
        // block fails to run within 60 seconds or if 20 ticks draw nothing.
        const double before = gradient.lastRenderExecution();
        for (int attempt = 0; attempt < 20; ++attempt) {
            clock.advance(1.0 / 60.0);
            frames.tick();
            // Once a block queued behind the tick has run, the tick has drawn or was skipped. The
            // tick waits for this thread to present its frame, so the loop turns meanwhile.
            auto passed = std::make_shared<std::atomic<bool>>(false);
            // The block goes on the same queue as the ticks, so it runs only after the tick queued
            // before it.
            gradient.metalLink()->displayLink().driver()->dispatchQueue().async([passed] { *passed = true; });
            if (!waitUntil([&] { return passed->load(); }, std::chrono::seconds(60)))
                return false;
            if (gradient.lastRenderExecution() != before)
                return true;
        }
        return false;
    };
    // Thirty drawn ticks at speed 1 must change the captured image.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(renderOneTick());
    const QImage later = gradient.captureImage();
    EXPECT_NE(later, first);

    // Pause the motion, then compare what the window shows with the reference kernel.
    m_in.speed = 0;
    view->refresh();
    // The one update the new input lets through; the speckles stay where they are.
    ASSERT_TRUE(waitUntil([&] {
        // Ticks until the gradient no longer reports a modified render input, that is, until the
        // update for speed 0 has been rendered.
        if (!gradient.renderInputWasModified())
            return true;
        clock.advance(1.0 / 60.0);
        frames.tick();
        return false;
    }));
    // The window must show the newest frame before it is compared.
    ASSERT_TRUE(waitUntil([&] { return gradient.presentedDrawable() == gradient.currentDrawable(); }));
    const MulticolorGradientView::Parameters parameters = gradient.parameters();
    ASSERT_EQ(parameters.points.size(), 8u);

    // The reference kernel gets the same eight stops, bias, power and noise, with the colours
    // converted to Lab as the uniforms expect.
    Uniforms uniforms{};
    uniforms.pointCount = 8;
    uniforms.bias = float(parameters.bias);
    uniforms.power = float(parameters.power);
    uniforms.noise = float(parameters.noise);
    for (int i = 0; i < 8; ++i) {
        const auto& stop = parameters.points[std::size_t(i)];
        const Tincture lab = stop.color.color(Tincture::Space::lab);
        uniforms.color(i) = {float(lab.v[0]), float(lab.v[1]), float(lab.v[2]), float(lab.v[3])};
        uniforms.point(i) = {float(stop.position.x), float(stop.position.y)};
    }
    QImage reference(120, 80, QImage::Format_RGBA8888);
    // The reference is drawn straight into the QImage's bits at the view's 120 x 80 size, using
    // its real row stride.
    blend_colors_scalar(uniforms, RgbaBuffer{reference.bits(), 120, 80, reference.bytesPerLine()});

    // RGB32 drops alpha, so only colour channels are compared, each within 2 of the reference at
    // five sample points.
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(120, 80));
    for (const QPoint p : {QPoint(0, 0), QPoint(60, 40), QPoint(119, 79), QPoint(10, 70), QPoint(100, 5)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        const QColor expected = reference.pixelColor(p);
        const QColor actual = shown.pixelColor(p);
        EXPECT_NEAR(actual.red(), expected.red(), 2);
        EXPECT_NEAR(actual.green(), expected.green(), 2);
        EXPECT_NEAR(actual.blue(), expected.blue(), 2);
    }
}
