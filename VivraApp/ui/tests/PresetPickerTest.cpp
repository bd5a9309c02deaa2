#include "UiFixture.h"

#include "VivraAppUi/controls/ColorDotView.h"
#include "VivraAppUi/controls/ColorDotsView.h"
#include "VivraAppUi/panel/NavigationStack.h"
#include "VivraAppUi/panel/PanelRootPage.h"
#include "VivraAppUi/pages/PresetPanelView.h"
#include "VivraAppUi/panel/PresetPicker.h"

#include "ColorsOfLightness.h"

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
    QCoreApplication::processEvents();
    const auto dots = home->dotsView()->dots();
    ASSERT_EQ(dots.size(), 4u);
    for (size_t i = 0; i < dots.size(); ++i)
        EXPECT_EQ(dots[i]->color(), four[i]);
    // Right to left: the first colour at the trailing end, 8 points between dots.
    EXPECT_GT(dots[0]->x(), dots[1]->x());
    EXPECT_EQ(dots[0]->x() - (dots[1]->x() + dots[1]->width()), ColorDotsView::kSpacing);
}

TEST_F(PresetPickerRows, OnlyColoursAboveThreeQuartersLightnessGetARing)
{
    const struct {
        double lStar;
        bool ring;
    } cases[] = {{100, true}, {80, true}, {74.9, false}, {40, false}};
    for (const auto& c : cases) {
        ColorDotView dot(greyOfLightness(c.lStar), platform::PlatformColor::fromRgb(0, 0, 0, 0.1));
        EXPECT_EQ(dot.hasRing(), c.ring) << c.lStar;
    }
}

TEST_F(PresetPickerRows, ALongTitleIsCutToOneLineInItsFrame)
{
    open();
    PresetPicker* lock = panel()->rootPage()->lockPicker();
    EXPECT_LE(lock->titleLabel()->width(), PresetPicker::kTitleWidth);
    EXPECT_LE(lock->titleLabel()->fontMetrics().horizontalAdvance(lock->titleLabel()->text()), lock->titleLabel()->width());
    // Inside the card, beside the screen's name.
    EXPECT_LE(lock->titleLabel()->geometry().right(), lock->width());
    EXPECT_GE(lock->titleLabel()->x(), lock->nameLabel()->geometry().right());
    EXPECT_GE(lock->titleLabel()->geometry().right(), lock->dotsView()->geometry().right());
}

TEST_F(PresetPickerRows, AnUnknownPresetShowsNoTitleAndNoDots)
{
    open();
    vm()->setHomePresetName(QStringLiteral("no-such-preset"));
    vm()->reloadHomeDisplayColors();
    QCoreApplication::processEvents();
    PresetPicker* home = panel()->rootPage()->homePicker();
    EXPECT_TRUE(home->titleLabel()->text().isEmpty());
    EXPECT_TRUE(home->dotsView()->dots().empty());
}

TEST_F(PresetPickerRows, TappingTheLockScreenRowOpensItsPresetList)
{
    open();
    QTest::mouseClick(panel()->rootPage()->lockPicker(), Qt::LeftButton);
    route();
    EXPECT_TRUE(panelVM->isInLockPresetPanel());
    EXPECT_EQ(panel()->navigationStack()->topPage(), panel()->lockPresetPage());
}

TEST_F(PresetPickerRows, TheAccentIsTheDarkestColourInLightAndTheBrightestInDark)
{
    for (auto scheme : {ViewModel::ColorScheme::light, ViewModel::ColorScheme::dark}) {
        open(scheme);
        vm()->setHomeDisplayColors({greyOfLightness(30), greyOfLightness(60)});
        PresetPicker* home = panel()->rootPage()->homePicker();
        EXPECT_EQ(home->accentColor(), scheme == ViewModel::ColorScheme::dark ? greyOfLightness(60) : greyOfLightness(30));
        window.reset();
    }
}
