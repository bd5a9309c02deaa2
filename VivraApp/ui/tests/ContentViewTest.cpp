#include "UiFixture.h"

#include "VivraAppUi/overlay/AboutToDoView.h"
#include "VivraAppUi/window/BackgroundView.h"
#include "VivraAppUi/window/BackgroundWrapper.h"
#include "VivraAppUi/overlay/FootnoteView.h"
#include "VivraAppUi/pages/MorePanelView.h"
#include "VivraAppUi/panel/NavigationStack.h"
#include "VivraAppUi/panel/PanelBottomBar.h"
#include "VivraAppUi/panel/PanelButton.h"
#include "VivraAppUi/panel/PanelCard.h"
#include "VivraAppUi/panel/PanelMetrics.h"
#include "VivraAppUi/panel/PanelRootPage.h"
#include "VivraAppUi/pages/PresetPanelView.h"
#include "VivraAppUi/panel/PresetPicker.h"
#include "VivraAppUi/switcher/SwitcherButton.h"
#include "VivraAppUi/switcher/SwitcherView.h"

#include "Glowmesh/VivraView.h"

#include "platform/Application.h"
#include "platform/Device.h"

#include "shared/ARVUserDefaults.h"

#include "ColorsOfLightness.h"
#include "platform/testing/NotifyProbe.h"

namespace {

using ColorList = ViewModel::ColorList;

const ColorList kHome{greyOfLightness(30), greyOfLightness(50)};
const ColorList kLock{greyOfLightness(60), greyOfLightness(20), greyOfLightness(40)};

class Window : public UiFixture {
protected:
    void openWithColors(ViewModel::ColorScheme scheme = ViewModel::ColorScheme::light)
    {
        open(scheme);
        vm()->setHomeDisplayColors(kHome);
        vm()->setLockDisplayColors(kLock);
    }

    // A point of the background that no part of the panel covers.
    QPoint emptyBackground() const { return QPoint(20, 20); }
    void press() { QTest::mousePress(window->backgroundWrapper(), Qt::LeftButton, {}, emptyBackground()); }
    void release() { QTest::mouseRelease(window->backgroundWrapper(), Qt::LeftButton, {}, emptyBackground()); }
    ColorList shownColors() const { return window->backgroundView()->gradient()->inputs().colors; }
};

} // namespace

TEST_F(Window, HoldingTheBackgroundHidesThePanelAndShowsTheOtherScreensColours)
{
    openWithColors();
    EXPECT_EQ(shownColors(), kHome);
    press();
    EXPECT_FALSE(vm()->isControlPanelVisible());
    EXPECT_EQ(panel()->panelOpacity(), 0.0);
    EXPECT_EQ(shownColors(), kLock);
    release();
    EXPECT_TRUE(vm()->isControlPanelVisible());
    EXPECT_EQ(panel()->panelOpacity(), 1.0);
    EXPECT_EQ(shownColors(), kHome);
}

TEST_F(Window, APressOnTheCardIsNoHold)
{
    openWithColors();
    QTest::mousePress(panel()->card(), Qt::LeftButton, {}, QPoint(5, panel()->card()->height() / 2));
    EXPECT_TRUE(vm()->isControlPanelVisible());
    QTest::mouseRelease(panel()->card(), Qt::LeftButton, {}, QPoint(5, panel()->card()->height() / 2));
}

TEST_F(Window, APressWhileASwitchIsPendingCancelsItAndKeepsThePanel)
{
    openWithColors();
    aboutTo->setIsAboutToDo(true);
    press();
    EXPECT_FALSE(aboutTo->isAboutToDo());
    EXPECT_TRUE(vm()->isControlPanelVisible());
    EXPECT_EQ(shownColors(), kHome);
    release();
    EXPECT_TRUE(vm()->isControlPanelVisible());
}

TEST_F(Window, APressWhileOnlyTheOfferIsPendingClearsItAndStillHides)
{
    openWithColors();
    aboutTo->setIsReadyToDo(true);
    press();
    EXPECT_FALSE(aboutTo->isReadyToDo());
    EXPECT_FALSE(vm()->isControlPanelVisible());
    release();
}

TEST_F(Window, ThePowerButtonArmsTheConfirmationAndTheHintAppears)
{
    openWithColors();
    ASSERT_EQ(panel()->aboutToDoView(), nullptr);
    QTest::mouseClick(panel()->switcherView()->powerButton(), Qt::LeftButton);
    EXPECT_TRUE(aboutTo->isAboutToDo());
    EXPECT_TRUE(vm()->isEnabled()); // only a confirmation changes it
    AboutToDoView* hint = panel()->aboutToDoView();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->hintText(), AboutToDoView::makeHintText(AboutToDoView::hasHomeButton(), false));
    EXPECT_TRUE(hint->isArrowShown());
    // The switcher, card and footnote step aside for it.
    EXPECT_EQ(panel()->panelStackOpacity(), 0.0);

    // The timer clears it, and the hint goes.
    ASSERT_TRUE(ManualThrottleTimer::fire(cancelTimer));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel()->aboutToDoView(), nullptr);
    EXPECT_EQ(panel()->panelStackOpacity(), 1.0);
}

TEST_F(Window, HintTextsNameTheGestureOfTheDevice)
{
    EXPECT_EQ(AboutToDoView::makeHintText(true, true), QStringLiteral("Press to enable and re-spring"));
    EXPECT_EQ(AboutToDoView::makeHintText(true, false), QStringLiteral("Press to disable and re-spring"));
    EXPECT_EQ(AboutToDoView::makeHintText(false, true), QStringLiteral("Minimize to enable and re-spring"));
    EXPECT_EQ(AboutToDoView::makeHintText(false, false), QStringLiteral("Minimize to disable and re-spring"));
}

TEST_F(Window, StartingSwitchedOffOffersToSwitchOnAtOnce)
{
    ARVUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("isEnabled"));
    openWithColors();
    EXPECT_TRUE(aboutTo->isReadyToDo());
    AboutToDoView* hint = panel()->aboutToDoView();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->negate());
    EXPECT_FALSE(hint->isArrowShown());
    EXPECT_EQ(panel()->panelStackOpacity(), 1.0);
}

TEST_F(Window, LeavingWithAPendingSwitchStoresItAndRestartsTheHomeScreen)
{
    openWithColors();
    QTest::mouseClick(panel()->switcherView()->powerButton(), Qt::LeftButton);
    auto& application = platform::Application::instance();
    application.setState(platform::Application::State::inactive);
    EXPECT_TRUE(vm()->isEnabled());
    application.setState(platform::Application::State::background);
    EXPECT_FALSE(ARVUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("isEnabled")).toBool());
    // No home screen answers on the test's bus: the application ends all the same.
    EXPECT_TRUE(platform::testing::waitUntil([&] { return terminations == 1; }));
    application.setState(platform::Application::State::active);
}

TEST_F(Window, LeavingWithNothingPendingChangesNothing)
{
    openWithColors();
    auto& application = platform::Application::instance();
    application.setState(platform::Application::State::background);
    // Only a hint's confirmation asks the home screen to restart, and it stores the switch first,
    // as the application leaves: with neither, no restart is on its way.
    EXPECT_EQ(panel()->aboutToDoView(), nullptr);
    EXPECT_TRUE(vm()->isEnabled());
    application.setState(platform::Application::State::active);
    EXPECT_EQ(terminations, 0);
}

TEST_F(Window, MoreAndBackMoveBetweenPagesAtMostOncePerInterval)
{
    openWithColors();
    PanelBottomBar* bar = panel()->bottomBar();
    EXPECT_TRUE(bar->moreButton()->isVisible());
    EXPECT_FALSE(bar->backButton()->isVisible());
    EXPECT_EQ(panel()->navigationStack()->height(), int(rootPanelHeight));

    QTest::mouseClick(bar->moreButton(), Qt::LeftButton);
    deliver();
    EXPECT_TRUE(panelVM->isInMorePanel());
    EXPECT_EQ(panel()->navigationStack()->topPage(), panel()->morePage());
    EXPECT_EQ(panel()->navigationStack()->height(), int(panelHeight));
    EXPECT_FALSE(bar->moreButton()->isVisible());
    EXPECT_TRUE(bar->backButton()->isVisible());
    EXPECT_FALSE(panel()->isFootnoteShown());

    // Within the interval: two taps, and only the latest moves, when the interval ends.
    ASSERT_TRUE(routing.armed);
    EXPECT_EQ(routing.interval, PanelViewModel::kThrottleInterval);
    EXPECT_EQ(routing.interval.count(), 675);
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panelVM->isInMorePanel());
    deliver();
    EXPECT_TRUE(panelVM->isInRootPanel());
    EXPECT_EQ(panel()->navigationStack()->topPage(), panel()->rootPage());
    EXPECT_TRUE(bar->moreButton()->isVisible());
    EXPECT_TRUE(panel()->isFootnoteShown());
}

TEST_F(Window, LeavingOrReturningToTheRootPageCancelsPendingConfirmations)
{
    openWithColors();
    aboutTo->setIsReadyToDo(true);
    QTest::mouseClick(panel()->bottomBar()->moreButton(), Qt::LeftButton);
    route();
    EXPECT_FALSE(aboutTo->isReadyToDo());
    aboutTo->setIsAboutToDo(true);
    panelVM->panelTypeSubject().send(PanelType::root());
    route();
    EXPECT_FALSE(aboutTo->isAboutToDo());
}

TEST_F(Window, BackTakesTheLockAccentOnlyOnTheLockScreenList)
{
    openWithColors();
    panel()->openURL(QUrl(QStringLiteral("glowmesh://navigate/preset/lock-screen")));
    route();
    EXPECT_EQ(panel()->bottomBar()->backButton()->color(), vm()->lockAccentColor().toQColor());
    panelVM->panelTypeSubject().send(PanelType::root());
    route();
    panelVM->panelTypeSubject().send(PanelType::preset(PanelTarget::homeScreen));
    route();
    EXPECT_EQ(panel()->bottomBar()->backButton()->color(), vm()->homeAccentColor().toQColor());
}

TEST_F(Window, RespringShowsOnlyOnTheSettingsPageWhenARestartWouldApplyAChange)
{
    openWithColors();
    PanelButton* respring = panel()->bottomBar()->respringButton();
    QTest::mouseClick(panel()->bottomBar()->moreButton(), Qt::LeftButton);
    route();
    EXPECT_FALSE(respring->isVisible());
    panelVM->setIsRespringSuggested(true);
    EXPECT_TRUE(respring->isVisible());
    EXPECT_TRUE(panel()->isRespringShown());

    panelVM->panelTypeSubject().send(PanelType::root());
    route();
    EXPECT_FALSE(respring->isVisible());
    panelVM->panelTypeSubject().send(PanelType::preset(PanelTarget::homeScreen));
    route();
    EXPECT_FALSE(respring->isVisible());
    panelVM->panelTypeSubject().send(PanelType::root());
    route();

    panelVM->panelTypeSubject().send(PanelType::more());
    route();
    ASSERT_TRUE(respring->isVisible());
    QTest::mouseClick(respring, Qt::LeftButton);
    EXPECT_TRUE(platform::testing::waitUntil([&] { return terminations == 1; }));
}

TEST_F(Window, NavigateLinksOpenTheirPage)
{
    const struct {
        const char* link;
        bool lock, home, more;
    } cases[] = {
        {"glowmesh://navigate/more", false, false, true},
        {"glowmesh://navigate/preset", false, true, false},
        {"glowmesh://navigate/preset/lock-screen", true, false, false},
    };
    openWithColors();
    for (const auto& c : cases) {
        panel()->openURL(QUrl(QString::fromLatin1(c.link)));
        route();
        EXPECT_EQ(panelVM->isInLockPresetPanel(), c.lock) << c.link;
        EXPECT_EQ(panelVM->isInHomePresetPanel(), c.home) << c.link;
        EXPECT_EQ(panelVM->isInMorePanel(), c.more) << c.link;
        QWidget* expected = c.lock ? static_cast<QWidget*>(panel()->lockPresetPage())
                            : c.home ? static_cast<QWidget*>(panel()->homePresetPage())
                                     : static_cast<QWidget*>(panel()->morePage());
        EXPECT_EQ(panel()->navigationStack()->topPage(), expected) << c.link;
        panel()->openURL(QUrl(QStringLiteral("glowmesh://navigate/root")));
        route();
        EXPECT_TRUE(panelVM->isInRootPanel());
    }
}

TEST_F(Window, TheAppearanceButtonRebindsEveryViewToAModelOfTheOtherAppearance)
{
    openWithColors();
    ViewModel* before = vm();
    QTest::mouseClick(panel()->switcherView()->appearanceButton(), Qt::LeftButton);
    ViewModel* after = vm();
    ASSERT_NE(after, before);
    EXPECT_EQ(after->colorScheme(), ViewModel::ColorScheme::dark);
    EXPECT_EQ(WindowStyle::shared().colorScheme(), ViewModel::ColorScheme::dark);
    EXPECT_EQ(panel()->viewModel(), after);
    EXPECT_EQ(panel()->lockPresetPage()->viewModel(), after);
    EXPECT_EQ(panel()->homePresetPage()->viewModel(), after);
    EXPECT_EQ(panel()->morePage()->viewModel(), after);
    ASSERT_NE(after->snapshotWindow(), nullptr);
    EXPECT_TRUE(after->snapshotWindow()->isShown());
    EXPECT_EQ(after->snapshotWindow()->grab().size(), window->size() * window->devicePixelRatio());
    // The dark model reads the dark keys: the preview follows its values.
    EXPECT_EQ(window->backgroundView()->displaySpeed(), after->speed());
    EXPECT_EQ(panel()->switcherView()->appearanceButton()->accessibleName(), QStringLiteral("Dark Mode"));
    EXPECT_EQ(panel()->switcherView()->appearanceButton()->symbolOpacity(0), 1.0);
    EXPECT_EQ(panel()->switcherView()->appearanceButton()->symbolOpacity(1), SwitcherView::kDimmedOpacity);

    QTest::mouseClick(panel()->switcherView()->appearanceButton(), Qt::LeftButton);
    EXPECT_EQ(vm()->colorScheme(), ViewModel::ColorScheme::light);
}

TEST_F(Window, TextsTakeTheAccentOnlyWithALightPresetInTheLightAppearance)
{
    const ColorList light{greyOfLightness(90), greyOfLightness(80)};
    const ColorList dark{greyOfLightness(90), greyOfLightness(60)};
    const struct {
        ViewModel::ColorScheme scheme;
        ColorList colors;
        bool accent;
    } cases[] = {
        {ViewModel::ColorScheme::light, light, true},
        {ViewModel::ColorScheme::light, dark, false},
        {ViewModel::ColorScheme::dark, light, false},
    };
    for (const auto& c : cases) {
        open(c.scheme);
        vm()->setHomeDisplayColors(c.colors);
        aboutTo->setIsAboutToDo(true);
        EXPECT_EQ(panel()->switcherView()->isAccentShown(), c.accent);
        EXPECT_EQ(panel()->footnoteView()->isAccentShown(), c.accent);
        ASSERT_NE(panel()->aboutToDoView(), nullptr);
        EXPECT_EQ(panel()->aboutToDoView()->isAccentShown(), c.accent);
        aboutTo->setIsAboutToDo(false);
        window.reset();
    }
}

TEST_F(Window, TheSwitcherFollowsTheLockScreenColoursWhileItsListIsOpen)
{
    openWithColors();
    EXPECT_EQ(panel()->switcherView()->switcherColors(), kHome);
    panelVM->panelTypeSubject().send(PanelType::preset(PanelTarget::lockScreen));
    route();
    EXPECT_EQ(panel()->switcherView()->switcherColors(), kLock);
    EXPECT_EQ(shownColors(), kLock);
}

TEST_F(Window, WhileASnapshotIsTakenThePreviewStandsStillAndThePanelIsGone)
{
    openWithColors();
    vm()->setSpeed(0.7);
    vm()->setIsSavingSnapshot(true);
    EXPECT_EQ(window->backgroundView()->displaySpeed(), 0.0);
    EXPECT_EQ(window->backgroundView()->displayDuration(), BackgroundView::kSnapshotTransitionSpeed);
    EXPECT_EQ(panel()->panelOpacity(), 0.0);
    EXPECT_TRUE(panel()->panelStack()->testAttribute(Qt::WA_TransparentForMouseEvents));
    vm()->setDuration(12);
    vm()->setIsSavingSnapshot(false);
    EXPECT_EQ(window->backgroundView()->displaySpeed(), 0.7);
    EXPECT_EQ(window->backgroundView()->displayDuration(), 12.0);
    EXPECT_EQ(panel()->panelOpacity(), 1.0);
}

TEST_F(Window, GoingInactivePostsThePreferencesNotificationOnce)
{
    NotifyProbe counter(ARVUserDefaults::kReloadPrefsNotification);
    openWithColors();
    auto& application = platform::Application::instance();
    ASSERT_TRUE(counter.flush());
    const int before = counter.count();
    application.setState(platform::Application::State::inactive);
    ASSERT_TRUE(counter.flush());
    EXPECT_EQ(counter.count(), before + 1);
    application.setState(platform::Application::State::background);
    application.setState(platform::Application::State::active);
    ASSERT_TRUE(counter.flush());
    EXPECT_EQ(counter.count(), before + 1);
}

TEST_F(Window, OnAPadThePreviewIsASquareOfTheDiagonal)
{
    EXPECT_EQ(BackgroundView::padFrame(QSize(1024, 768)), QRect(-128, -256, 1280, 1280));
    platform::Device device = platform::Device::current();
    const platform::Device saved = device;
    device.idiom = platform::Device::Idiom::pad;
    platform::Device::setCurrent(device);
    open();
    window->resize(600, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->backgroundView()->gradient()->geometry(), QRect(-200, -100, 1000, 1000));
    platform::Device::setCurrent(saved);
}

TEST_F(Window, KeepsWorkingAtTheSmallestSize)
{
    openWithColors();
    window->resize(ContentView::kMinimumSize);
    QCoreApplication::processEvents();
    const QRect card = panel()->card()->geometry().translated(panel()->panelStack()->pos());
    EXPECT_TRUE(panel()->rect().contains(card));
    QTest::mouseClick(panel()->bottomBar()->moreButton(), Qt::LeftButton);
    route();
    EXPECT_TRUE(panelVM->isInMorePanel());
}

TEST_F(Window, EveryControlIsReachedWithTheKeyboard)
{
    openWithColors();
    window->activateWindow();
    panel()->switcherView()->saveButton()->setFocus();
    QList<QWidget*> reached;
    for (int i = 0; i < 8; ++i) {
        reached << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* control : {static_cast<QWidget*>(panel()->switcherView()->appearanceButton()),
                             static_cast<QWidget*>(panel()->switcherView()->powerButton()),
                             static_cast<QWidget*>(panel()->rootPage()->lockPicker()),
                             static_cast<QWidget*>(panel()->rootPage()->homePicker()),
                             static_cast<QWidget*>(panel()->bottomBar()->moreButton())})
        EXPECT_TRUE(reached.contains(control)) << control->metaObject()->className();
    panel()->bottomBar()->moreButton()->setFocus();
    QTest::keyClick(panel()->bottomBar()->moreButton(), Qt::Key_Space);
    route();
    EXPECT_TRUE(panelVM->isInMorePanel());
}
