/*
 * Drives MorePanelView through its ValuePicker sliders and checkbox rows with real key, mouse,
 * wheel and accessibility events, then reads back what lands in a ViewModel, the shared
 * PanelViewModel and an AboutToDo. The MorePanel fixture builds each page at a fixed 328 by 403
 * size and hands it one PanelViewModel and one AboutToDo, which persist across every page that
 * test makes. Some tests build their own AboutToDo, page or ViewModel per round so that state from
 * an earlier round cannot carry over. Labels and slider positions are checked right after a value
 * is stored in the model, so the page must follow model changes directly.
 */
#include "VivraAppUi/controls/Checkbox.h"
#include "VivraAppUi/pages/MorePanelView.h"
#include "VivraAppUi/animation/SpringValue.h"
#include "VivraAppUi/pages/ValuePicker.h"
#include "VivraAppUi/controls/ZFCheckbox.h"
#include "VivraAppUi/controls/ZFCheckboxWrapper.h"

#include "VivraApp/AboutToDo.h"
#include "VivraApp/PanelViewModel.h"
#include "VivraApp/ViewModel.h"

#include "platform/Device.h"

#include "shared/PreferenceKeys.h"

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using ColorScheme = ViewModel::ColorScheme;

namespace {

class MorePanel : public ::testing::Test {
protected:
    // SpringValue's switch is global, so it is turned off for each test and turned back on in
    // TearDown, keeping the setting from leaking into other suites.
    void SetUp() override { SpringValue::setAnimationsEnabled(false); }
    void TearDown() override { SpringValue::setAnimationsEnabled(true); }

    // A page of the given appearance, shown at the panel's size.
    std::unique_ptr<MorePanelView> makePage(ViewModel& vm)
    {
        // The page keeps raw pointers to the caller's vm and to the fixture's two members, so all
        // three must outlive it. Tests declare vm before the page, which makes the page the first
        // to be destroyed.
        auto page = std::make_unique<MorePanelView>(&vm, &m_panelVM, &m_aboutTo);
        page->resize(328, 403);
        page->show();
        return page;
    }

    // Fills the style option the way a QSlider fills its own, so the style reports the handle's
    // real rectangle. The centre is returned in slider coordinates and serves as the spot for
    // mouse presses and wheel events.
    QPoint handleCenter(QSlider* slider)
    {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.subControls = QStyle::SC_SliderHandle;
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    }

    // Shared by every page the fixture makes. The restart test resets its suggestion flag at the
    // start of each case.
    PanelViewModel m_panelVM;
    // Only pages from makePage arm this object. The wheel test checks that it stays unarmed.
    AboutToDo m_aboutTo;
};

} // namespace

TEST(ValuePickerText, PercentageTruncatesTowardsZero)
{
    EXPECT_EQ(ValuePicker::percentText(0.5, 0, 1), QStringLiteral("50%"));
    EXPECT_EQ(ValuePicker::percentText(32, 0, 64), QStringLiteral("50%"));
    // (0.005 − 0.00001) / (0.02 − 0.00001) ≈ 0.2496, which truncates to 24 rather than rounding to
    // 25. Likewise 0.999 gives 99, and −0.005 gives 0 rather than −1.
    EXPECT_EQ(ValuePicker::percentText(0.005, 0.00001, 0.02), QStringLiteral("24%"));
    EXPECT_EQ(ValuePicker::percentText(0.999, 0, 1), QStringLiteral("99%"));
    EXPECT_EQ(ValuePicker::percentText(-0.005, 0, 1), QStringLiteral("0%"));
    EXPECT_EQ(ValuePicker::percentText(1, 1, 1), QStringLiteral("0%")); // an empty range gives no division by zero
}

TEST_F(MorePanel, LabelsAndSliderPositionsOfEveryPicker)
{
    ViewModel vm(ColorScheme::dark);
    auto page = makePage(vm);
    // Each case stores a value straight into the model and then expects a label and a slider
    // position. No slider event is involved, so the page must follow the model on its own.
    struct Case {
        const char* title;
        std::function<void(ViewModel&)> store;
        const char* label;
        int sliderPosition;
    };
    // Worked positions: Display Mode stops at 0, 60 and 120, so 40 and 50 both sit on step 1,
    // while the label switches between them. Frame Limit stops run from 15 to 120 in 15s, so 60 is
    // step 3 and 120 is step 7. Speed moves in 5.0/512 steps, so 1 × 512 / 5 = 102.4 lands on 102
    // and 3.75 lands exactly on 384. Render Scale 1.525 shows as 152%, which is truncated like
    // percentText.
    const Case cases[] = {
        {"Display Mode", [](ViewModel& m) { m.setDisplayModeValue(0); }, "Lock Screen", 0},
        {"Display Mode", [](ViewModel& m) { m.setDisplayModeValue(40); }, "Lock Screen", 1},
        {"Display Mode", [](ViewModel& m) { m.setDisplayModeValue(50); }, "Home Screen", 1}, // between the stops
        {"Display Mode", [](ViewModel& m) { m.setDisplayModeValue(80); }, "Home Screen", 1},
        {"Display Mode", [](ViewModel& m) { m.setDisplayModeValue(120); }, "Both", 2},
        {"Opacity", [](ViewModel& m) { m.setOpacity(1); }, "100%", 512},
        {"Opacity", [](ViewModel& m) { m.setOpacity(0.5); }, "50%", 256},
        {"Speed", [](ViewModel& m) { m.setSpeed(1); }, "1.0", 102},
        {"Speed", [](ViewModel& m) { m.setSpeed(0); }, "0.0", 0},
        // Exact ties round to the even digit, as printf does.
        {"Speed", [](ViewModel& m) { m.setSpeed(1.25); }, "1.2", 128},
        {"Speed", [](ViewModel& m) { m.setSpeed(3.75); }, "3.8", 384},
        {"BIAS", [](ViewModel& m) { m.setBias(0.005); }, "24%", 128},
        {"Noise", [](ViewModel& m) { m.setNoise(32); }, "50%", 256},
        {"Transition Speed", [](ViewModel& m) { m.setDuration(10); }, "1.0", 10},
        {"Transition Speed", [](ViewModel& m) { m.setDuration(50); }, "5.0", 50},
        {"Frame Limit", [](ViewModel& m) { m.setFrameLimit(60); }, "60", 3},
        {"Frame Limit", [](ViewModel& m) { m.setFrameLimit(120); }, "120", 7},
        {"Render Scale", [](ViewModel& m) { m.setRenderScale(1); }, "100%", 243},
        {"Render Scale", [](ViewModel& m) { m.setRenderScale(0.1); }, "10%", 0},
        {"Render Scale", [](ViewModel& m) { m.setRenderScale(1.525); }, "152%", 384},
        {"Render Scale", [](ViewModel& m) { m.setRenderScale(0.125); }, "12%", 7},
    };
    for (const Case& c : cases) {
        c.store(vm);
        // Display Mode has its own accessor, and every other picker is found by title. A null
        // picker ends the test here, before any dereference.
        ValuePicker* picker = QString::fromLatin1(c.title) == QStringLiteral("Display Mode") ? page->displayModePicker()
                                                                                              : page->renderPicker(QString::fromLatin1(c.title));
        ASSERT_TRUE(picker) << c.title;
        EXPECT_EQ(picker->shownLabelText(), QString::fromLatin1(c.label)) << c.title << " " << c.label;
        EXPECT_EQ(picker->slider()->value(), c.sliderPosition) << c.title << " " << c.label;
    }
    // Showing a value between two stops does not move it onto a stop.
    vm.setDisplayModeValue(50);
    EXPECT_EQ(vm.displayModeValue(), 50);
}

TEST_F(MorePanel, SlidersRestOnWholeStepsAndStoreTheirValues)
{
    // The light appearance is used here, so slider writes go to that appearance's values.
    ViewModel vm(ColorScheme::light);
    auto page = makePage(vm);
    struct Case {
        QString title;
        std::function<double()> stored;
        std::vector<double> resting;
    };
    const std::vector<Case> cases = {
        {"Display Mode", [&] { return vm.displayModeValue(); }, {0, 60, 120}},
        {"Frame Limit", [&] { return double(vm.frameLimit()); }, {15, 30, 45, 60, 75, 90, 105, 120}},
        {"Transition Speed", [&] { return vm.duration(); }, {0, 1, 2, 50, 99, 100}},
    };
    for (const Case& c : cases) {
        ValuePicker* picker = c.title == "Display Mode" ? page->displayModePicker() : page->renderPicker(c.title);
        ASSERT_TRUE(picker);
        // Its resting values are only a sample of its steps (slider value and duration match, as
        // the previous test shows), so its maximum is not the list's size minus one.
        if (c.title != "Transition Speed") {
            EXPECT_EQ(picker->slider()->maximum(), int(c.resting.size()) - 1) << c.title.toStdString();
        }
        for (double expected : c.resting) {
            // stepOf turns a value into the slider step for the picker's bounds and step count.
            // Setting that step must store exactly the stop's value, since EXPECT_EQ allows no
            // rounding error.
            const int step = ValuePicker::stepOf(expected, picker->minimal(), picker->maximal(), picker->steps());
            picker->slider()->setValue(step);
            EXPECT_EQ(c.stored(), expected) << c.title.toStdString() << " step " << step;
        }
    }
    // The other values move in 512 steps and end exactly on their bounds.
    ValuePicker* opacity = page->renderPicker("Opacity");
    opacity->slider()->setValue(512);
    EXPECT_EQ(vm.opacity(), 1.0);
    opacity->slider()->setValue(1);
    // One step of 512 over the range 0 to 1 stores 1/512.
    EXPECT_DOUBLE_EQ(vm.opacity(), 1.0 / 512);
    ValuePicker* bias = page->renderPicker("BIAS");
    bias->slider()->setValue(0);
    // Step 0 stores the lower bound 0.00001, not zero.
    EXPECT_DOUBLE_EQ(vm.bias(), 0.00001);
    bias->slider()->setValue(512);
    EXPECT_DOUBLE_EQ(vm.bias(), 0.02);
}

TEST_F(MorePanel, KeysMoveTheFocusedSliderByOneStep)
{
    ViewModel vm(ColorScheme::dark);
    // Set before the page exists, so the slider starts on step 102 (1 × 512 / 5 = 102.4).
    vm.setSpeed(1);
    auto page = makePage(vm);
    QSlider* speed = page->renderPicker("Speed")->slider();
    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_Right);
    // Right moves one step, from 102 to 103, and the model gets that step's value, 103 × 5 / 512 ≈
    // 1.006, rather than 1 plus a fixed increment.
    EXPECT_DOUBLE_EQ(vm.speed(), 103 * 5.0 / 512);
    QTest::keyClick(speed, Qt::Key_Home);
    // Home goes to the minimum step, and the label follows the stored value.
    EXPECT_EQ(vm.speed(), 0.0);
    EXPECT_EQ(page->renderPicker("Speed")->shownLabelText(), QStringLiteral("0.0"));
}

TEST_F(MorePanel, RestartIsSuggestedOnlyAwayFromTheModeTheApplicationOpenedWith)
{
    struct Case {
        double openedWith;
        std::vector<std::pair<int, bool>> moves; // slider step, then isRespringSuggested
    };
    const Case cases[] = {
        {120, {{1, true}, {2, false}, {0, true}, {1, true}, {2, false}}},
        {60, {{2, true}, {1, false}, {0, true}}},
        {50, {{1, false}, {0, true}, {1, false}}}, // 50 and 60 are both the home screen
    };
    for (const Case& c : cases) {
        // The preference is written before the ViewModel is built, so it acts as the mode the
        // application opened with.
        PreferenceKeys::displayMode.setValue(c.openedWith);
        ViewModel vm(ColorScheme::dark);
        // m_panelVM is shared across cases, so the flag a previous case left behind is cleared.
        m_panelVM.setIsRespringSuggested(false);
        auto page = makePage(vm);
        QSlider* slider = page->displayModePicker()->slider();
        // Trace of the first case: the app opened on 120 (step 2). Step 1 stores 60, which
        // differs, so a restart is suggested. Step 2 stores 120 again, and the suggestion is
        // withdrawn.
        for (const auto& [step, suggested] : c.moves) {
            slider->setValue(step);
            EXPECT_EQ(m_panelVM.isRespringSuggested(), suggested) << "opened with " << c.openedWith << ", step " << step;
        }
    }
}

TEST_F(MorePanel, EditingWhileTheWallpaperIsOffOffersToSwitchItOn)
{
    // Every way the value changes arms what a drag arms.
    struct Way {
        const char* name;
        std::function<void(QSlider*)> edit;
    };
    const Way ways[] = {
        {"Right key", [](QSlider* s) { QTest::keyClick(s, Qt::Key_Right); }},
        {"Page Up key", [](QSlider* s) { QTest::keyClick(s, Qt::Key_PageUp); }},
        {"End key", [](QSlider* s) { QTest::keyClick(s, Qt::Key_End); }},
        {"accessible value", [](QSlider* s) { QAccessible::queryAccessibleInterface(s)->valueInterface()->setCurrentValue(s->value() - 5); }},
    };
    // Runs once with the wallpaper on and once with it off. Arming is expected only when it is
    // off.
    for (bool enabled : {true, false}) {
        ViewModel vm(ColorScheme::dark);
        vm.setIsEnabled(enabled);
        vm.setNoise(32);
        // A fresh AboutToDo and page per round, so arming from the first round cannot satisfy the
        // checks of the second.
        AboutToDo aboutTo;
        MorePanelView page(&vm, &m_panelVM, &aboutTo);
        page.resize(328, 403);
        page.show();
        QSlider* noise = page.renderPicker("Noise")->slider();
        // Scrolls the noise slider into the viewport, so the press at the handle lands on the
        // slider itself.
        page.scrollArea()->ensureWidgetVisible(noise);
        const QPoint handle = handleCenter(noise);
        QTest::mousePress(noise, Qt::LeftButton, {}, handle);
        EXPECT_EQ(aboutTo.isReadyToDo(), !enabled) << "pressed, enabled " << enabled;
        // Cleared between press and release, so the release is shown to arm on its own.
        aboutTo.setIsReadyToDo(false);
        QTest::mouseRelease(noise, Qt::LeftButton, {}, handle);
        EXPECT_EQ(aboutTo.isReadyToDo(), !enabled) << "released, enabled " << enabled;

        noise->setFocus();
        for (const Way& way : ways) {
            // Cleared before each way, so each result belongs to that way alone.
            aboutTo.setIsReadyToDo(false);
            const double before = vm.noise();
            way.edit(noise);
            // Noise starts at 32, the middle of its range, so Right, Page Up, End and the
            // accessible value minus 5 all have room to change it. Each way is required to change
            // it.
            EXPECT_NE(vm.noise(), before) << way.name;
            EXPECT_EQ(aboutTo.isReadyToDo(), !enabled) << way.name << ", enabled " << enabled;
        }
    }
}

TEST_F(MorePanel, TheWheelScrollsThePageAndNeverMovesASlider)
{
    ViewModel vm(ColorScheme::dark);
    // With the wallpaper off, any slider move would arm m_aboutTo, so the last check also catches
    // moves the value comparison could miss.
    vm.setIsEnabled(false);
    auto page = makePage(vm);
    // The window must be exposed before wheel events are sent through its window handle.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    const auto stored = [&vm] {
        return std::vector<double>{vm.displayModeValue(), vm.opacity(), vm.speed(),    vm.bias(),
                                   vm.noise(),            vm.duration(), double(vm.frameLimit()), vm.renderScale()};
    };
    const std::vector<double> before = stored();

    QList<ValuePicker*> pickers{page->displayModePicker()};
    pickers += page->renderPickers();
    for (ValuePicker* picker : std::as_const(pickers)) {
        QSlider* slider = picker->slider();
        page->scrollArea()->ensureWidgetVisible(slider);
        QCoreApplication::processEvents();
        const int step = slider->value();
        const int scrolled = bar->value();
        // Down while the page can go down, else up; over the slider's handle.
        const int delta = scrolled < bar->maximum() ? -120 : 120;
        const QPoint at = slider->mapTo(page.get(), handleCenter(slider));
        // Without this check, the wheel could land on another widget and prove nothing about the
        // slider.
        ASSERT_EQ(page->childAt(at), slider) << picker->title().toStdString();
        QWheelEvent wheel(at, page->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Through the window, which hands it to the widget under the pointer.
        QCoreApplication::sendEvent(page->windowHandle(), &wheel);

        EXPECT_EQ(slider->value(), step) << picker->title().toStdString();
        EXPECT_NE(bar->value(), scrolled) << picker->title().toStdString();
    }
    // All eight stored values, in the same order as before, are unchanged after every picker has
    // been wheeled.
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(m_aboutTo.isReadyToDo());
}

TEST_F(MorePanel, CheckBoxRowsToggleTheirSettings)
{
    ViewModel vm(ColorScheme::dark);
    auto page = makePage(vm);
    EXPECT_EQ(page->carPlayCheckbox()->title(), QStringLiteral("Enabled in CarPlay"));
    EXPECT_EQ(page->lowPowerCheckbox()->title(), QStringLiteral("Stay Active in Low Power Mode"));

    // Each row is as tall as its box; with the dividers' insets the rows lie 43 points apart.
    const int padding = int(MorePanelView::dividerPadding(platform::Device::current().majorSystemVersion()));
    EXPECT_EQ(page->carPlayCheckbox()->height(), Checkbox::kBoxSize);
    EXPECT_EQ(page->lowPowerCheckbox()->y() - page->carPlayCheckbox()->y(), padding + Checkbox::kBoxSize + padding + 1);

    // Clicking one row toggles only its own setting, and the inner ZFCheckbox's selected state
    // follows the model.
    QTest::mouseClick(page->lowPowerCheckbox(), Qt::LeftButton);
    EXPECT_TRUE(vm.isLowPowerModeAllowed());
    EXPECT_FALSE(vm.isCarPlayEnabled());
    EXPECT_TRUE(page->lowPowerCheckbox()->wrapper()->checkbox()->isSelected());
    QTest::mouseClick(page->carPlayCheckbox(), Qt::LeftButton);
    EXPECT_TRUE(vm.isCarPlayEnabled());
    // A second click on the same row clears both the setting and the drawn selection.
    QTest::mouseClick(page->lowPowerCheckbox(), Qt::LeftButton);
    EXPECT_FALSE(vm.isLowPowerModeAllowed());
    EXPECT_FALSE(page->lowPowerCheckbox()->wrapper()->checkbox()->isSelected());
}

TEST_F(MorePanel, TheRenderSectionFollowsTheAppearanceOfItsViewModel)
{
    ViewModel dark(ColorScheme::dark);
    ViewModel light(ColorScheme::light);
    dark.setSpeed(2);
    light.setSpeed(3);
    auto page = makePage(dark);
    EXPECT_EQ(page->renderSectionTitle(), QStringLiteral("Dark Mode"));
    EXPECT_EQ(page->renderPicker("Speed")->shownLabelText(), QStringLiteral("2.0"));

    // Rebinding moves the section title, labels and slider writes over to the new model.
    page->setViewModel(&light);
    EXPECT_EQ(page->renderSectionTitle(), QStringLiteral("Light Mode"));
    EXPECT_EQ(page->renderPicker("Speed")->shownLabelText(), QStringLiteral("3.0"));
    page->renderPicker("Speed")->slider()->setValue(0);
    EXPECT_EQ(light.speed(), 0.0);
    EXPECT_EQ(dark.speed(), 2.0); // the other appearance keeps its own
    // The old model's changes no longer reach the page.
    dark.setSpeed(4);
    EXPECT_EQ(page->renderPicker("Speed")->shownLabelText(), QStringLiteral("0.0"));
}
