/*
 * Checks the preset picker rows on the panel's root page. Each test opens the window through
 * UiFixture and feeds colours or a preset name into the view model. It lets queued events run,
 * then reads back the row's labels, dot views, accent colour or drawn pixels. Colours come from
 * greyOfLightness, so each case is fixed by one L* value. Tests that loop over layout directions
 * or colour schemes drop the window at the end of each pass, so the next open() builds a fresh one
 * under the new setting.
 */
#include "UiFixture.h"

#include "VivraAppUi/controls/ColorDotView.h"
#include "VivraAppUi/controls/ColorDotsView.h"
#include "VivraAppUi/panel/NavigationStack.h"
#include "VivraAppUi/panel/PanelRootPage.h"
#include "VivraAppUi/pages/PresetPanelView.h"
#include "VivraAppUi/panel/PresetPicker.h"

#include "ColorsOfLightness.h"
#include "DrawnColors.h"

#include <QApplication>
#include <QLabel>

namespace {

using ColorList = ViewModel::ColorList;

class PresetPickerRows : public UiFixture {};

} // namespace

TEST_F(PresetPickerRows, ShowTheTitleAndOneDotPerColourOfTheScreensPreset)
{
    open();
    PresetPicker* home = panel()->rootPage()->homePicker();
    EXPECT_EQ(home->nameLabel()->text(), QStringLiteral("Home Screen"));
    EXPECT_FALSE(home->presetTitle().isEmpty());
    EXPECT_EQ(home->titleLabel()->text(), home->presetTitle());

    const ColorList four{greyOfLightness(20), greyOfLightness(40), greyOfLightness(60), greyOfLightness(100)};
    vm()->setHomeDisplayColors(four);
    // Lets any queued update from the view model reach the dots view before the dots are read.
    QCoreApplication::processEvents();
    const auto dots = home->dotsView()->dots();
    ASSERT_EQ(dots.size(), 4u);
    // Compared index by index, so the dots must follow the list's order, not merely hold the same
    // colours.
    for (size_t i = 0; i < dots.size(); ++i)
        EXPECT_EQ(dots[i]->color(), four[i]);
}

TEST_F(PresetPickerRows, ColourDotsReadInListOrderFromTheLeftInEitherDirection)
{
    const ColorList four{greyOfLightness(20), greyOfLightness(40), greyOfLightness(60), greyOfLightness(100)};
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        // Set before open() so that the window built in this pass is laid out under this
        // direction.
        QApplication::setLayoutDirection(direction);
        open();
        vm()->setHomeDisplayColors(four);
        QCoreApplication::processEvents();
        const auto dots = panel()->rootPage()->homePicker()->dotsView()->dots();
        ASSERT_EQ(dots.size(), four.size());
        // Starts at 1 because each step compares dot i with dot i-1. In both directions, x must
        // grow in list order, with exactly kSpacing pixels between neighbours.
        for (size_t i = 1; i < dots.size(); ++i) {
            EXPECT_EQ(dots[i]->color(), four[i]);
            // QRect::right() is x + width - 1, so the gap is measured from one past the previous
            // dot's last column. For example, a dot at 0 with width 10 has right() 9, and a next
            // dot at x 14 leaves a gap of 14 - 9 - 1 = 4.
            EXPECT_EQ(dots[i]->x() - dots[i - 1]->geometry().right() - 1, ColorDotsView::kSpacing) << i;
        }
        // Destroys this pass's window so the next open() builds one under the next direction.
        window.reset();
    }
    // The layout direction is application-wide, so it is put back to keep it from carrying into
    // later tests in the same process.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(PresetPickerRows, OnlyColoursAboveThreeQuartersLightnessGetARing)
{
    const struct {
        double lStar;
        bool ring;
    } cases[] = {{100, true}, {80, true}, {74.9, false}, {40, false}};
    for (const auto& c : cases) {
        // Each dot is built on its own, with no window, so only its constructor decides hasRing().
        ColorDotView dot(greyOfLightness(c.lStar), platform::PlatformColor::fromRgb(0, 0, 0, 0.1));
        EXPECT_EQ(dot.hasRing(), c.ring) << c.lStar;
    }
}

TEST_F(PresetPickerRows, ALongTitleIsCutToOneLineInItsFrame)
{
    open();
    PresetPicker* lock = panel()->rootPage()->lockPicker();
    // The label stays within kTitleWidth, and the text it holds fits its width. A long title
    // therefore shows as shortened text on one line rather than running past the label.
    EXPECT_LE(lock->titleLabel()->width(), PresetPicker::kTitleWidth);
    EXPECT_LE(lock->titleLabel()->fontMetrics().horizontalAdvance(lock->titleLabel()->text()), lock->titleLabel()->width());
    // Inside the card, beside the screen's name.
    EXPECT_LE(lock->titleLabel()->geometry().right(), lock->width());
    // The title starts at or after the name label's right edge, so the two never overlap.
    EXPECT_GE(lock->titleLabel()->x(), lock->nameLabel()->geometry().right());
    // The title's right edge reaches at least as far right as the dots' right edge.
    EXPECT_GE(lock->titleLabel()->geometry().right(), lock->dotsView()->geometry().right());
}

TEST_F(PresetPickerRows, AnUnknownPresetShowsNoTitleAndNoDots)
{
    open();
    vm()->setHomePresetName(QStringLiteral("no-such-preset"));
    // The colours are reloaded after the name change, so they are looked up under the unknown
    // name.
    vm()->reloadHomeDisplayColors();
    QCoreApplication::processEvents();
    PresetPicker* home = panel()->rootPage()->homePicker();
    EXPECT_TRUE(home->titleLabel()->text().isEmpty());
    EXPECT_TRUE(home->dotsView()->dots().empty());
}

TEST_F(PresetPickerRows, TappingTheLockScreenRowOpensItsPresetList)
{
    open();
    // The click only queues a page request on the manually driven throttle timer. route() then
    // delivers it and ends its interval.
    QTest::mouseClick(panel()->rootPage()->lockPicker(), Qt::LeftButton);
    route();
    EXPECT_TRUE(panelVM->isInLockPresetPanel());
    EXPECT_EQ(panel()->navigationStack()->topPage(), panel()->lockPresetPage());
}

TEST_F(PresetPickerRows, TheAccentIsTheDarkestColourInLightAndTheBrightestInDark)
{
    for (auto scheme : {ViewModel::ColorScheme::light, ViewModel::ColorScheme::dark}) {
        open(scheme);
        // No processEvents here: accentColor() is read straight after the colours are set. L* 30
        // is the darker colour, so light expects 30 and dark expects 60.
        vm()->setHomeDisplayColors({greyOfLightness(30), greyOfLightness(60)});
        PresetPicker* home = panel()->rootPage()->homePicker();
        EXPECT_EQ(home->accentColor(), scheme == ViewModel::ColorScheme::dark ? greyOfLightness(60) : greyOfLightness(30));
        window.reset();
    }
}

// The row is drawn in the accent of its own colours, also where the panel around it is tinted
// with the home screen's; a press dims the drawn text to half.
TEST_F(PresetPickerRows, TheLockScreenRowIsDrawnInItsOwnAccentAndDimmedWhilePressed)
{
    for (auto scheme : {ViewModel::ColorScheme::light, ViewModel::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ViewModel::ColorScheme::dark ? "dark" : "light");
        open(scheme);
        // Gives the lock screen the "neon" preset and reloads its colours, so its accent comes
        // from that preset.
        vm()->setLockPresetName(QStringLiteral("neon"));
        vm()->reloadLockDisplayColors();
        QCoreApplication::processEvents();
        PresetPicker* lock = panel()->rootPage()->lockPicker();
        const QColor accent = vm()->lockAccentColor().toQColor();
        const QColor background = lock->nameLabel()->palette().color(QPalette::Window);
        // If both accents matched, the pixel checks below would pass even if the row used the home
        // accent, so the case is stopped here.
        ASSERT_FALSE(isNear(vm()->homeAccentColor().toQColor(), accent)) << "the two screens' accents must differ here";

        for (QLabel* label : {lock->nameLabel(), lock->titleLabel()}) {
            const QImage image = drawn(*label);
            // More than four matching pixels are needed, so a single stray pixel cannot pass for
            // drawn text.
            EXPECT_GT(pixelsNear(image, over(accent, background)), 4) << label->text().toStdString();
        }

        QTest::mousePress(lock, Qt::LeftButton);
        ASSERT_TRUE(lock->isDown());
        const QImage pressed = drawn(*lock->nameLabel());
        // With the press held, several pixels match the half-strength colour and none match the
        // full one, so the whole name is dimmed, not just part of it.
        EXPECT_GT(pixelsNear(pressed, over(accent, background, 0.5), 12), 4);
        EXPECT_EQ(pixelsNear(pressed, over(accent, background), 12), 0);
        // Released before the window is dropped, so the button is no longer held when its window
        // goes.
        QTest::mouseRelease(lock, Qt::LeftButton);
        window.reset();
    }
}
