#include "UiFixture.h"

#include "pages/PresetRow_p.h"

#include "VivraAppUi/controls/FocusRing.h"
#include "VivraAppUi/overlay/AboutToDoView.h"
#include "VivraAppUi/pages/EmptyHolder.h"
#include "VivraAppUi/pages/MorePanelView.h"
#include "VivraAppUi/pages/PresetPanelView.h"
#include "VivraAppUi/pages/ValuePicker.h"
#include "VivraAppUi/panel/PanelBottomBar.h"
#include "VivraAppUi/panel/PanelButton.h"
#include "VivraAppUi/panel/PanelCard.h"
#include "VivraAppUi/panel/PanelRootPage.h"
#include "VivraAppUi/panel/PresetPicker.h"
#include "VivraAppUi/switcher/SwitcherButton.h"
#include "VivraAppUi/switcher/SwitcherView.h"

#include "ColorsOfLightness.h"

#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>

namespace {

using ColorScheme = ViewModel::ColorScheme;

QString nameOf(const QWidget* control)
{
    if (!control)
        return QStringLiteral("(none)");
    const QString name = control->accessibleName().isEmpty() ? control->objectName() : control->accessibleName();
    return QString::fromLatin1(control->metaObject()->className()) + u' ' + name;
}

// What a control draws of itself: a slider's outline is drawn by its picker, around title and value.
QWidget* face(QWidget* control)
{
    if (auto* picker = qobject_cast<ValuePicker*>(control->parentWidget()))
        return picker;
    return control;
}

QImage look(QWidget* control)
{
    return face(control)->grab().toImage();
}

// How much of widget shows through the opacities of it and its parents.
double shownOpacity(const QWidget* widget)
{
    double opacity = 1;
    for (; widget; widget = widget->parentWidget()) {
        if (!widget->isVisible())
            return 0;
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()); effect && effect->isEnabled())
            opacity *= effect->opacity();
    }
    return opacity;
}

bool isAncestor(const QWidget* ancestor, const QWidget* widget)
{
    return ancestor && ancestor->isAncestorOf(widget);
}

class KeyboardWalk : public UiFixture, public ::testing::WithParamInterface<ColorScheme> {
protected:
    void openActive()
    {
        open(GetParam());
        vm()->setHomeDisplayColors({greyOfLightness(30), greyOfLightness(60)});
        vm()->setLockDisplayColors({greyOfLightness(70), greyOfLightness(20)});
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    void press(Qt::Key key)
    {
        QTest::keyClick(focused() ? focused() : static_cast<QWidget*>(window.get()), key);
    }

    // Space on a control that changes the page; the page comes once its request is delivered.
    void pressSpace()
    {
        press(Qt::Key_Space);
        route();
        // The list puts the focus on its selected row once its layout has settled.
        QCoreApplication::processEvents();
    }

    // A click as the window system delivers it; a page it opens comes once its request is delivered.
    void clickOn(const QWidget* control, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window->windowHandle(), button, {}, control->mapTo(window.get(), control->rect().center()));
        route();
        QCoreApplication::processEvents();
    }

    // Tabs until control has the focus; false when a whole round passes without it.
    bool tabTo(QWidget* control)
    {
        for (int i = 0; i < 200 && focused() != control; ++i)
            press(Qt::Key_Tab);
        return focused() == control;
    }

    // The shown controls as the eye reads them: the switcher bar left to right, the card's page
    // top to bottom, its bottom bar left to right, then whatever lies below.
    QList<QWidget*> visualOrder() const
    {
        QList<QWidget*> controls;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
                controls << widget;
        }
        auto group = [this](const QWidget* widget) {
            if (isAncestor(panel()->switcherView(), widget))
                return 0;
            if (isAncestor(panel()->bottomBar(), widget))
                return 2;
            if (isAncestor(panel()->card(), widget))
                return 1;
            return 3;
        };
        auto key = [&](const QWidget* widget) {
            const QPoint at = widget->mapTo(window.get(), QPoint(0, 0));
            return std::tuple(group(widget), at.y(), at.x());
        };
        std::stable_sort(controls.begin(), controls.end(), [&](QWidget* a, QWidget* b) { return key(a) < key(b); });
        return controls;
    }

    // Tabs once round the window from the focused control. Each control reached must look
    // different with its focus than after the focus has moved on.
    QList<QWidget*> walkRound()
    {
        QList<QWidget*> reached;
        for (int i = 0; i < 200; ++i) {
            QWidget* control = focused();
            if (!control || reached.contains(control))
                break;
            reached << control;
            EXPECT_TRUE(FocusRing::isShown(control)) << nameOf(control).toStdString();
            const QImage withFocus = look(control);
            press(Qt::Key_Tab);
            EXPECT_NE(focused(), control) << nameOf(control).toStdString();
            EXPECT_TRUE(withFocus != look(control)) << "no focus shown on " << nameOf(control).toStdString();
        }
        return reached;
    }

    // The round, started anywhere, is the visual order.
    void expectRoundInVisualOrder(const char* page)
    {
        SCOPED_TRACE(page);
        const QList<QWidget*> expected = visualOrder();
        QList<QWidget*> reached = walkRound();
        ASSERT_FALSE(reached.isEmpty());
        const qsizetype start = expected.indexOf(reached.first());
        ASSERT_GE(start, 0) << nameOf(reached.first()).toStdString();
        QList<QWidget*> rotated = expected.mid(start) + expected.mid(0, start);
        QStringList want;
        QStringList got;
        for (QWidget* widget : rotated)
            want << nameOf(widget);
        for (QWidget* widget : reached)
            got << nameOf(widget);
        EXPECT_EQ(got.join(u'\n').toStdString(), want.join(u'\n').toStdString());
    }

    // The focused control draws nothing for its focus: it looks as it does without it.
    void expectNoOutline(const char* after)
    {
        QWidget* control = focused();
        if (!control)
            return;
        EXPECT_FALSE(FocusRing::isShown(control)) << after << ": " << nameOf(control).toStdString();
        const QImage withFocus = look(control);
        control->clearFocus();
        EXPECT_TRUE(withFocus == look(control)) << after << ": outline on " << nameOf(control).toStdString();
        control->setFocus(Qt::MouseFocusReason);
    }
};

} // namespace

TEST_P(KeyboardWalk, TabAndSpaceReachEveryControlOfEveryPageInTheOrderTheEyeReads)
{
    openActive();
    // A window that has just opened shows no outline.
    EXPECT_FALSE(FocusRing::isKeyboardDriven(window.get()));
    expectNoOutline("launch");

    press(Qt::Key_Tab);
    expectRoundInVisualOrder("root page");

    // Once the power button asks for confirmation, the stack fades out and its hint is the one
    // control left in sight: the focus goes there and Tab keeps it there.
    SwitcherButton* power = panel()->switcherView()->powerButton();
    ASSERT_TRUE(tabTo(power));
    press(Qt::Key_Space);
    AboutToDoView* hint = panel()->aboutToDoView();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(focused(), hint) << nameOf(focused()).toStdString();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), hint) << nameOf(focused()).toStdString();
    const QImage hintWithFocus = look(hint);
    hint->clearFocus();
    EXPECT_TRUE(hintWithFocus != look(hint)) << "no focus shown on the hint";
    hint->setFocus(Qt::TabFocusReason);
    // The stack back, the focus returns to the button that asked.
    ASSERT_TRUE(ManualThrottleTimer::fire(cancelTimer));
    QCoreApplication::processEvents();
    ASSERT_EQ(panel()->aboutToDoView(), nullptr);
    EXPECT_EQ(focused(), power) << nameOf(focused()).toStdString();

    // A page opened by the keyboard takes the focus to where the eye goes: the chosen row, the
    // first control; Back returns it to the row that led there.
    ASSERT_TRUE(tabTo(panel()->rootPage()->lockPicker()));
    pressSpace();
    ASSERT_TRUE(panelVM->isInLockPresetPanel());
    PresetPanelView* lockList = panel()->lockPresetPage();
    EXPECT_EQ(focused(), lockList->row(lockList->selectedPresetName())) << nameOf(focused()).toStdString();
    expectRoundInVisualOrder("lock screen list");
    ASSERT_TRUE(tabTo(panel()->bottomBar()->backButton()));
    pressSpace();
    ASSERT_TRUE(panelVM->isInRootPanel());
    EXPECT_EQ(focused(), panel()->rootPage()->lockPicker()) << nameOf(focused()).toStdString();

    ASSERT_TRUE(tabTo(panel()->rootPage()->homePicker()));
    pressSpace();
    ASSERT_TRUE(panelVM->isInHomePresetPanel());
    expectRoundInVisualOrder("home screen list");
    ASSERT_TRUE(tabTo(panel()->bottomBar()->backButton()));
    pressSpace();

    ASSERT_TRUE(tabTo(panel()->bottomBar()->moreButton()));
    pressSpace();
    ASSERT_TRUE(panelVM->isInMorePanel());
    EXPECT_EQ(focused(), static_cast<QWidget*>(panel()->morePage()->displayModePicker()->slider())) << nameOf(focused()).toStdString();
    expectRoundInVisualOrder("settings page");
}

TEST_P(KeyboardWalk, AClickMovesTheFocusWithoutAnOutlineUntilAKeyIsUsed)
{
    openActive();
    press(Qt::Key_Tab);
    ASSERT_TRUE(FocusRing::isShown(focused()));

    // More by mouse: the focus lands on Back, quietly.
    QTest::mouseClick(panel()->bottomBar()->moreButton(), Qt::LeftButton);
    route();
    ASSERT_TRUE(panelVM->isInMorePanel());
    expectNoOutline("More clicked");
    QTest::mouseClick(panel()->bottomBar()->backButton(), Qt::LeftButton);
    route();
    expectNoOutline("Back clicked");

    SwitcherButton* appearance = panel()->switcherView()->appearanceButton();
    QTest::mouseClick(appearance, Qt::LeftButton);
    route();
    expectNoOutline("appearance clicked");

    QTest::mouseClick(panel()->rootPage()->lockPicker(), Qt::LeftButton);
    route();
    QCoreApplication::processEvents();
    ASSERT_TRUE(panelVM->isInLockPresetPanel());
    expectNoOutline("row clicked");

    // A key shows where the focus is.
    QWidget* control = focused();
    ASSERT_NE(control, nullptr);
    press(Qt::Key_Down);
    EXPECT_TRUE(FocusRing::isShown(focused())) << nameOf(focused()).toStdString();
}

// A focus the person never saw nor chose (at launch, on a page opened with the mouse) is where
// the first Tab lands; after a click, Tab moves on from the control clicked.
TEST_P(KeyboardWalk, TheFirstTabOnAPageLandsOnItsFirstControl)
{
    openActive();

    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), visualOrder().first()) << nameOf(focused()).toStdString();
    EXPECT_TRUE(FocusRing::isShown(focused()));

    clickOn(panel()->bottomBar()->moreButton());
    ASSERT_TRUE(panelVM->isInMorePanel());
    ASSERT_FALSE(FocusRing::isKeyboardDriven(window.get()));
    press(Qt::Key_Tab);
    MorePanelView* more = panel()->morePage();
    EXPECT_EQ(focused(), more->focusChain().first()) << nameOf(focused()).toStdString();
    EXPECT_TRUE(FocusRing::isShown(focused()));

    // A control clicked is chosen: Tab goes on to the next.
    clickOn(more->focusChain()[1]);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), more->focusChain()[2]) << nameOf(focused()).toStdString();

    // The list opened with the mouse: the first Tab shows the chosen row, where the keyboard
    // would have opened it.
    clickOn(panel()->bottomBar()->backButton());
    ASSERT_TRUE(panelVM->isInRootPanel());
    clickOn(panel()->rootPage()->homePicker());
    ASSERT_TRUE(panelVM->isInHomePresetPanel());
    PresetPanelView* list = panel()->homePresetPage();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), list->row(list->selectedPresetName())) << nameOf(focused()).toStdString();
}

// While the power button's switch waits for confirmation, the panel stack is gone from sight:
// a press where its rows were is a press on the background, and Tab stops only on what shows.
TEST_P(KeyboardWalk, WhileASwitchWaitsTheUnseenPanelTakesNeitherClicksNorTheFocus)
{
    openActive();
    const auto arm = [&] {
        clickOn(panel()->switcherView()->powerButton());
        ASSERT_TRUE(aboutTo->isAboutToDo());
        ASSERT_EQ(panel()->panelStackOpacity(), 0.0);
    };

    // Any button, as a tap does.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        for (QWidget* row : {static_cast<QWidget*>(panel()->rootPage()->lockPicker()),
                             static_cast<QWidget*>(panel()->rootPage()->homePicker()),
                             static_cast<QWidget*>(panel()->bottomBar()->moreButton())}) {
            SCOPED_TRACE(testing::Message() << nameOf(row).toStdString() << ", button " << int(button));
            arm();
            clickOn(row, button);
            EXPECT_TRUE(panelVM->isInRootPanel());
            EXPECT_FALSE(aboutTo->isAboutToDo());
            EXPECT_TRUE(vm()->isControlPanelVisible());
        }
    }

    arm();
    if (focused()) {
        EXPECT_GT(shownOpacity(focused()), 0.5) << nameOf(focused()).toStdString();
    }
    QStringList stops;
    for (int i = 0; i < 12; ++i) {
        press(Qt::Key_Tab);
        ASSERT_NE(focused(), nullptr);
        stops << nameOf(focused());
        EXPECT_GT(shownOpacity(focused()), 0.5) << nameOf(focused()).toStdString();
    }
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Backtab);
        EXPECT_GT(shownOpacity(focused()), 0.5) << nameOf(focused()).toStdString();
    }
    stops.removeDuplicates();
    EXPECT_EQ(stops, QStringList{nameOf(panel()->aboutToDoView())});
    EXPECT_TRUE(aboutTo->isAboutToDo());
}

// Wherever the keyboard puts the focus in a scrolled page, the page shows it: entering from above
// or below whatever the page's scroll position, walking through it, or the first Tab showing a
// focus the page placed; at the window's sizes down to its smallest.
TEST_P(KeyboardWalk, TheFocusedControlOfAScrolledPageIsAlwaysInView)
{
    enum class Page { settings, homeList, lockList, emptyHomeList };
    enum class Scrolled { top, bottom };
    enum class Entry { tabFromAbove, backtabFromBelow, firstTabAfterOpeningWithTheMouse };
    const auto pageName = [](Page page) {
        switch (page) {
        case Page::settings:
            return "settings page";
        case Page::homeList:
            return "home screen list";
        case Page::lockList:
            return "lock screen list";
        case Page::emptyHomeList:
            return "home screen list without user presets";
        }
        return "";
    };

    openActive();
    const auto setUserPresets = [](int count) {
        for (int i = 0; i < 8; ++i) {
            const QString id = QStringLiteral("walk%1").arg(i);
            if (i < count)
                VivraPresetUserDefined(id, QStringLiteral("Walk %1").arg(i), {{1, 0, 0, 1}, {0, 0, 1, 1}}).saveUserPreset();
            else if (QFile::exists(QDir(presetsDirectoryURL().toLocalFile()).filePath(id + QStringLiteral(".plist"))))
                deleteUserPresetFile(id);
        }
        PresetManager::shared().reloadPresets();
    };
    // The page's controls as drawn (a slider's picker) lie inside its visible part.
    const auto expectFocusInView = [&](const std::string& step) {
        QWidget* control = focused();
        ASSERT_NE(control, nullptr) << step;
        for (QWidget* above = control->parentWidget(); above; above = above->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(above);
            if (!area)
                continue;
            const QWidget* drawn = face(control);
            const QRect place(drawn->mapTo(area->viewport(), QPoint()), drawn->size());
            EXPECT_TRUE(area->viewport()->rect().contains(place))
                << step << ": " << nameOf(control).toStdString() << " at y " << place.top() << " to " << place.bottom()
                << ", the page shows 0 to " << area->viewport()->height() - 1;
        }
    };

    for (const QSize& size : {ContentView::kDefaultSize, QSize(390, 700), ContentView::kMinimumSize}) {
        window->resize(size);
        QCoreApplication::processEvents();
        for (Page page : {Page::settings, Page::homeList, Page::lockList, Page::emptyHomeList}) {
            setUserPresets(page == Page::emptyHomeList ? 0 : 8);
            for (Scrolled scrolled : {Scrolled::top, Scrolled::bottom}) {
                for (Entry entry : {Entry::tabFromAbove, Entry::backtabFromBelow, Entry::firstTabAfterOpeningWithTheMouse}) {
                    const std::string where = (testing::Message() << pageName(page) << " at " << size.width() << "x" << size.height()
                                                                   << ", scrolled to the " << (scrolled == Scrolled::top ? "top" : "bottom")
                                                                   << ", " << int(entry))
                                                  .GetString();
                    SCOPED_TRACE(where);
                    // Opened with the mouse: the page places its focus without showing it.
                    if (!panelVM->isInRootPanel())
                        clickOn(panel()->bottomBar()->backButton());
                    ASSERT_TRUE(panelVM->isInRootPanel());
                    QScrollArea* area = nullptr;
                    switch (page) {
                    case Page::settings:
                        clickOn(panel()->bottomBar()->moreButton());
                        area = panel()->morePage()->scrollArea();
                        break;
                    case Page::homeList:
                    case Page::emptyHomeList:
                        clickOn(panel()->rootPage()->homePicker());
                        area = panel()->homePresetPage()->scrollArea();
                        break;
                    case Page::lockList:
                        clickOn(panel()->rootPage()->lockPicker());
                        area = panel()->lockPresetPage()->scrollArea();
                        break;
                    }
                    ASSERT_FALSE(panelVM->isInRootPanel());
                    ASSERT_EQ(panel()->homePresetPage()->emptyHolder()->isVisibleTo(panel()->homePresetPage()),
                              page == Page::emptyHomeList);
                    const auto scroll = [&] {
                        QScrollBar* bar = area->verticalScrollBar();
                        bar->setValue(scrolled == Scrolled::top ? bar->minimum() : bar->maximum());
                    };

                    if (entry == Entry::firstTabAfterOpeningWithTheMouse) {
                        ASSERT_FALSE(FocusRing::isKeyboardDriven(window.get()));
                        QWidget* placed = focused();
                        scroll();
                        press(Qt::Key_Tab);
                        EXPECT_EQ(focused(), placed) << nameOf(focused()).toStdString();
                        EXPECT_TRUE(FocusRing::isShown(focused()));
                        expectFocusInView("first Tab");
                        continue;
                    }

                    // Entering from the control before the page (the power switch) or after it
                    // (Back), then once round the window.
                    const bool forward = entry == Entry::tabFromAbove;
                    QWidget* start = forward ? static_cast<QWidget*>(panel()->switcherView()->powerButton())
                                             : static_cast<QWidget*>(panel()->bottomBar()->backButton());
                    ASSERT_TRUE(tabTo(start));
                    scroll();
                    int steps = 0;
                    do {
                        press(forward ? Qt::Key_Tab : Qt::Key_Backtab);
                        expectFocusInView(std::to_string(++steps) + (forward ? " Tab" : " Shift+Tab"));
                    } while (focused() != start && steps < 100);
                    EXPECT_EQ(focused(), start) << "once round";
                }
            }
        }
    }
    setUserPresets(0);
}

INSTANTIATE_TEST_SUITE_P(BothAppearances, KeyboardWalk, ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const ::testing::TestParamInfo<ColorScheme>& info) {
                             return info.param == ColorScheme::light ? "light" : "dark";
                         });
