/*
 * Tests ZFCheckbox at three levels. First its pure helpers: the ring-and-check geometry from a
 * rectangle and line width, and trimming a polyline to a fraction range. Then the widget itself:
 * its defaults, paths built only at layout, and selection jumping or animating under MockClock.
 * Last its input: a click that a coordinator copies into a Binding, and the Checkbox row that
 * toggles a ViewModel setting and drives its box.
 */
#include "VivraAppUi/controls/Checkbox.h"
#include "VivraAppUi/animation/SpringValue.h"
#include "VivraAppUi/controls/ZFCheckbox.h"
#include "VivraAppUi/controls/ZFCheckboxCoordinator.h"
#include "VivraAppUi/controls/ZFCheckboxWrapper.h"

#include "VivraApp/ViewModel.h"

#include "platform/testing/MockClock.h"
#include "platform/testing/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using platform::Binding;
using platform::testing::waitUntil;

namespace {

double distance(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length();
}

} // namespace

TEST(ZFCheckbox, GeometryFollowsTheSmallerSideAndTheLineWidth)
{
    struct Case {
        QSizeF size;
        double lineWidth;
        QPointF center;
        double radius;
    };
    const Case cases[] = {
        {{28, 28}, 2, {14, 14}, 12},
        {{40, 28}, 2, {20, 14}, 12}, // not square: the ring stays a circle in the middle
        {{28, 40}, 7, {14, 20}, 7},
    };
    for (const Case& c : cases) {
        // The radius is half the smaller side less the line width, about the rectangle's centre:
        // 28 by 28 with width 2 gives 14 - 2 = 12, and 28 by 40 with width 7 gives 20 - 7... no,
        // 14 - 7 = 7.
        const auto g = ZFCheckbox::makeGeometry(QRectF(QPointF(0, 0), c.size), c.lineWidth);
        EXPECT_DOUBLE_EQ(g.radius, c.radius);
        EXPECT_EQ(g.center, c.center);
        EXPECT_NEAR(g.vertex.x(), c.center.x() - 0.25 * c.radius, 1e-9);
        EXPECT_NEAR(g.vertex.y(), c.center.y() + 0.45 * c.radius, 1e-9);
        // Both strokes start at the vertex; every other point lies on the ring.
        for (const QPolygonF* line : {&g.line1, &g.line2}) {
            ASSERT_GT(line->size(), 2);
            EXPECT_EQ(line->first(), g.vertex);
            for (qsizetype i = 1; i < line->size(); ++i)
                EXPECT_NEAR(distance(line->at(i), g.center), c.radius, 1e-9);
        }
        // Stroke 1 ends its arc at 324 degrees through the bottom, stroke 2 at 195 through the top.
        const double low = 195 * M_PI / 180, high = 324 * M_PI / 180;
        EXPECT_NEAR(distance(g.line1.last(), g.center + c.radius * QPointF(std::cos(high), std::sin(high))), 0, 1e-9);
        EXPECT_NEAR(distance(g.line2.last(), g.center + c.radius * QPointF(std::cos(low), std::sin(low))), 0, 1e-9);
        // The largest y on stroke 1 is its lowest point and the smallest y on stroke 2 its
        // highest; they must reach the ring's bottom and top, to a looser 1e-3.
        double lowest1 = 0, highest2 = 1e9;
        for (const QPointF& p : g.line1)
            lowest1 = std::max(lowest1, p.y());
        for (const QPointF& p : g.line2)
            highest2 = std::min(highest2, p.y());
        EXPECT_NEAR(lowest1, c.center.y() + c.radius, 1e-3);
        EXPECT_NEAR(highest2, c.center.y() - c.radius, 1e-3);
    }
    // 28 by 28 with line width 2: the vertex 3 points left of and 5.4 below the centre.
    const auto g = ZFCheckbox::makeGeometry(QRectF(0, 0, 28, 28), 2);
    EXPECT_NEAR(g.vertex.x(), 11, 1e-9);
    EXPECT_NEAR(g.vertex.y(), 19.4, 1e-9);
}

TEST(ZFCheckbox, TrimmedKeepsTheStretchBetweenTwoFractionsOfTheLength)
{
    // A polyline of length 20: fractions 0.25 to 0.75 cut at lengths 5 and 15 and keep the corner
    // (10, 0); 0 to 0.1 keeps lengths 0 to 2.
    const QPolygonF line{{0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(ZFCheckbox::trimmed(line, 0, 1), line);
    EXPECT_EQ(ZFCheckbox::trimmed(line, 0.25, 0.75), (QPolygonF{{5, 0}, {10, 0}, {10, 5}}));
    EXPECT_EQ(ZFCheckbox::trimmed(line, 0, 0.1), (QPolygonF{{0, 0}, {2, 0}}));
    // An empty range, or a single point with no length, gives an empty polygon.
    EXPECT_TRUE(ZFCheckbox::trimmed(line, 0.6, 0.6).isEmpty());
    EXPECT_TRUE(ZFCheckbox::trimmed(QPolygonF{{1, 1}}, 0, 1).isEmpty());
}

TEST(ZFCheckbox, SetUpValuesAndNoPathsBeforeTheFirstLayout)
{
    ZFCheckbox box;
    EXPECT_EQ(box.lineWidth(), 7);
    EXPECT_EQ(box.lineColor(), platform::PlatformColor::fromRgb(1, 1, 1));
    EXPECT_EQ(box.lineBackgroundColor(), platform::PlatformColor::fromRgb(1, 1, 1, 0.3));
    EXPECT_EQ(box.animateDuration(), 0.4);
    EXPECT_FALSE(box.isSelected());
    // Setters only store: the paths appear once resize and show lay the widget out, with radius 12
    // as in the 28 by 28, width 2 geometry case.
    EXPECT_FALSE(box.hasPaths());
    // Setters store only.
    box.setLineWidth(2);
    EXPECT_FALSE(box.hasPaths());
    box.resize(28, 28);
    box.show();
    EXPECT_TRUE(box.hasPaths());
    EXPECT_DOUBLE_EQ(box.strokeGeometry().radius, 12);
}

TEST(ZFCheckbox, SelectingJumpsWithoutAnimationAndMorphsWithIt)
{
    ZFCheckbox box;
    box.resize(28, 28);
    box.show();
    // Unselected, the strokes start at fractions 0.2 and 0.41 in the background line colour;
    // selecting without animation jumps progress to 1 and the line colour.
    const auto unselected = box.strokes();
    EXPECT_DOUBLE_EQ(unselected.line1Start, 0.2);
    EXPECT_DOUBLE_EQ(unselected.line2Start, 0.41);
    EXPECT_DOUBLE_EQ(unselected.line1End, 1);
    EXPECT_EQ(box.strokeColor(), box.lineBackgroundColor().toQColor());

    box.setSelected(true, false);
    EXPECT_FALSE(box.isAnimating());
    EXPECT_DOUBLE_EQ(box.progress(), 1);
    EXPECT_DOUBLE_EQ(box.strokes().line1End, 0.08);
    EXPECT_DOUBLE_EQ(box.strokes().line2End, 0.28);
    EXPECT_EQ(box.strokeColor(), box.lineColor().toQColor());

    platform::testing::MockClock clock;
    // Deselecting with animation under the mock clock: 0.1 s leaves progress strictly between 0
    // and 1, and 10 s more settles it at 0.
    box.setSelected(false, true);
    EXPECT_TRUE(box.isAnimating());
    clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return box.progress() < 1; }));
    EXPECT_GT(box.progress(), 0.0); // on the way, not there
    clock.advance(10);
    ASSERT_TRUE(waitUntil([&] { return !box.isAnimating(); }));
    EXPECT_DOUBLE_EQ(box.progress(), 0);
}

TEST(ZFCheckbox, WithInputOnATapInsideTogglesAndTheCoordinatorCopiesTheState)
{
    bool value = false;
    ZFCheckboxCoordinator coordinator(Binding<bool>([&] { return value; }, [&](bool v) { value = v; }));
    ZFCheckbox box;
    box.resize(28, 28);
    box.show();
    // On each click the coordinator writes the box's state into the local value through the
    // binding.
    QObject::connect(&box, &QAbstractButton::clicked, &coordinator, [&] { coordinator.checkBoxTapped(&box); });
    QSignalSpy changed(&box, &ZFCheckbox::valueChanged);

    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(14, 14));
    EXPECT_TRUE(box.isSelected());
    EXPECT_TRUE(box.isAnimating());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(value);

    // A press that ends outside changes nothing.
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(14, 14));
    // Released at (60, 60), outside the 28 by 28 box, the press emits no click, so neither the box
    // nor the value changes.
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_TRUE(box.isSelected());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(value);
}

TEST(CheckboxRow, TheRowTogglesItsValueAndTheBoxFollows)
{
    platform::testing::MockClock clock;
    ViewModel vm(ViewModel::ColorScheme::dark);
    Binding<bool> carPlay([&] { return vm.isCarPlayEnabled(); }, [&](bool v) { vm.setIsCarPlayEnabled(v); });
    Checkbox row(QStringLiteral("Enabled in CarPlay"), carPlay, &vm);
    QObject::connect(&vm, &ViewModel::isCarPlayEnabledChanged, &row, &Checkbox::refresh);
    row.resize(296, 44);
    row.show();
    // The box under test is the one held by the row's wrapper.
    ZFCheckbox* box = row.wrapper()->checkbox();
    EXPECT_EQ(row.title(), QStringLiteral("Enabled in CarPlay"));
    EXPECT_FALSE(box->isSelected());
    // The box takes no input and no focus of its own, and wears the home accent.
    EXPECT_TRUE(box->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(box->lineWidth(), 2);
    EXPECT_EQ(box->lineColor(), vm.homeAccentColor());
    EXPECT_EQ(box->lineBackgroundColor(), vm.homeAccentColor().withAlpha(0.1));

    // A click anywhere on the row, even on the box, toggles the stored setting, animated.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(30, 22));
    EXPECT_TRUE(vm.isCarPlayEnabled());
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(box->isAnimating());
    // The box lets mouse events through, so a click on its centre lands on the row and toggles the
    // setting back.
    QTest::mouseClick(&row, Qt::LeftButton, {}, box->geometry().center());
    EXPECT_FALSE(vm.isCarPlayEnabled());
    EXPECT_FALSE(ViewModel(ViewModel::ColorScheme::light).isCarPlayEnabled()); // stored, for every appearance

    // Space on the focused row toggles too.
    row.setFocus();
    QTest::keyClick(&row, Qt::Key_Space);
    EXPECT_TRUE(vm.isCarPlayEnabled());

    // Changed elsewhere, outside a toggle of the row: the box jumps.
    clock.advance(10);
    // Ten clock seconds end the toggles' animations, so the checks below show that a change made
    // straight on the view model moves the box without animating.
    ASSERT_TRUE(waitUntil([&] { return !box->isAnimating(); }));
    vm.setIsCarPlayEnabled(false);
    EXPECT_FALSE(box->isSelected());
    EXPECT_FALSE(box->isAnimating());
    EXPECT_DOUBLE_EQ(box->progress(), 0);
}
