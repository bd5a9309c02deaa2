/*
 * Drives the whole window through the UiFixture base, which the tests use for the open window, its
 * view models (vm(), panelVM, aboutTo), the routing throttle with route() and deliver(), the
 * cancel timer and a count of terminations. Each test opens the window and acts through simulated
 * mouse, key or application-state changes or by sending page types. It then reads back widget
 * state, grabbed pixels or stored defaults. Springs move only as MockClock is stepped; changes
 * from another process are awaited with waitUntil for up to kArrival.
 */
#include "UiFixture.h"

#include "VivraAppUi/overlay/AboutToDoView.h"
#include "VivraAppUi/window/BackgroundView.h"
#include "VivraAppUi/window/BackgroundWrapper.h"
#include "VivraAppUi/controls/ColorDotsView.h"
#include "VivraAppUi/panel/FootnoteView.h"
#include "VivraAppUi/pages/HintHolder.h"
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

#include "Framepulse/CADisplayLinkDriverHelper.h"

#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/PersistentSystemOverlays.h"

#include "shared/ARVUserDefaults.h"
#include "shared/PreferenceKeys.h"
#include "shared/Preset.h"
#include "shared/PresetManager.h"

#include "ColorsOfLightness.h"
#include "DrawnColors.h"
#include "VivraProcess.h"

#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include "platform/testing/MockClock.h"
#include "platform/testing/NotifyProbe.h"

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <array>

namespace {

using ColorList = ViewModel::ColorList;

// Two greys for the home screen and three for the lock screen: lists that differ in length and
// values, so the shown colours tell which screen's list reached the preview.
const ColorList kHome{greyOfLightness(30), greyOfLightness(50)};
const ColorList kLock{greyOfLightness(60), greyOfLightness(20), greyOfLightness(40)};
// Enough for a spring or another process's notification to arrive on a loaded machine.
constexpr std::chrono::seconds kArrival{30};

class Window : public UiFixture {
protected:
    // Both lists are set after opening, replacing what the stored defaults gave, so the preview
    // starts on kHome.
    void openWithColors(ViewModel::ColorScheme scheme = ViewModel::ColorScheme::light)
    {
        open(scheme);
        vm()->setHomeDisplayColors(kHome);
        vm()->setLockDisplayColors(kLock);
    }

    // A point of the background that no part of the panel covers.
    QPoint emptyBackground() const { return QPoint(20, 20); }
    // Press and release both go to the background wrapper at the same empty point, as a hold on
    // the background would.
    void press() { QTest::mousePress(window->backgroundWrapper(), Qt::LeftButton, {}, emptyBackground()); }
    void release() { QTest::mouseRelease(window->backgroundWrapper(), Qt::LeftButton, {}, emptyBackground()); }
    // What the preview draws: the colours fed into the background view's gradient.
    ColorList shownColors() const { return window->backgroundView()->gradient()->inputs().colors; }
};

} // namespace

// Checked straight after each event: holding hides the panel and switches the preview to the lock
// list; releasing brings back both.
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
    // A press on the card, 5 points in at half height, must not count as a hold; the release below
    // completes the click.
    QTest::mousePress(panel()->card(), Qt::LeftButton, {}, QPoint(5, panel()->card()->height() / 2));
    EXPECT_TRUE(vm()->isControlPanelVisible());
    QTest::mouseRelease(panel()->card(), Qt::LeftButton, {}, QPoint(5, panel()->card()->height() / 2));
}

TEST_F(Window, APressWhileASwitchIsPendingCancelsItAndKeepsThePanel)
{
    // With a switch armed, the press only cancels it: the panel and the home colours stay, and the
    // release changes nothing.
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
    // The offer alone is cleared by the press, but unlike an armed switch it does not stop the
    // hold from hiding the panel.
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
    // No hint exists until the power button is pressed.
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
    // Event processing lets the cancellation take the hint away and bring back the stack's opacity
    // before they are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel()->aboutToDoView(), nullptr);
    EXPECT_EQ(panel()->panelStackOpacity(), 1.0);
}

TEST_F(Window, HintTextsNameTheGestureOfTheDevice)
{
    // The first argument picks the gesture wording, press or minimise; the second whether the
    // switch would enable or disable.
    EXPECT_EQ(AboutToDoView::makeHintText(true, true), QStringLiteral("Press to enable and re-spring"));
    EXPECT_EQ(AboutToDoView::makeHintText(true, false), QStringLiteral("Press to disable and re-spring"));
    EXPECT_EQ(AboutToDoView::makeHintText(false, true), QStringLiteral("Minimize to enable and re-spring"));
    EXPECT_EQ(AboutToDoView::makeHintText(false, false), QStringLiteral("Minimize to disable and re-spring"));
}

TEST_F(Window, StartingSwitchedOffOffersToSwitchOnAtOnce)
{
    // Stored as off before the window opens: the offer shows at once, negated and without the
    // arrow, and the stack keeps full opacity, unlike with an armed switch.
    ARVUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("isEnabled"));
    openWithColors();
    EXPECT_TRUE(aboutTo->isReadyToDo());
    AboutToDoView* hint = panel()->aboutToDoView();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->negate());
    EXPECT_FALSE(hint->isArrowShown());
    EXPECT_EQ(panel()->panelStackOpacity(), 1.0);
}

TEST_F(Window, TheHintKeepsItsTextWhenTheArrowAppears)
{
    // Pixels that are drawn at all, in rows [top, bottom) of the image.
    const auto drawnIn = [](const QImage& image, int top, int bottom) {
        int drawn = 0;
        // Rows are clamped to the image, so a range past the bottom counts only the rows that
        // exist.
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0;
        return drawn;
    };
    // Each pass stores the switch as off so the offer shows on opening; its end drops the window
    // and clears both flags for the next pass.
    for (auto scheme : {ViewModel::ColorScheme::light, ViewModel::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ViewModel::ColorScheme::light ? "light" : "dark");
        ARVUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("isEnabled"));
        open(scheme);
        AboutToDoView* hint = panel()->aboutToDoView();
        ASSERT_NE(hint, nullptr);
        ASSERT_FALSE(hint->isArrowShown());
        const QImage textOnly = hint->grab().toImage();
        // The text lies above the bottom inset; without the arrow nothing else is drawn.
        const int textBottom = textOnly.height() - AboutToDoView::kBottomSafeArea;
        ASSERT_GT(drawnIn(textOnly, 0, textBottom), 0);

        QTest::mouseClick(panel()->switcherView()->powerButton(), Qt::LeftButton);
        ASSERT_EQ(panel()->aboutToDoView(), hint);
        ASSERT_TRUE(hint->isArrowShown());
        const QImage withArrow = hint->grab().toImage();
        // The hint grows by the arrow's row, and the text is drawn where it was, whole.
        EXPECT_GT(withArrow.height(), textOnly.height());
        // The band above the bottom inset must match pixel for pixel, so the text neither moved
        // nor was cut when the hint grew.
        EXPECT_EQ(withArrow.copy(0, 0, withArrow.width(), textBottom), textOnly.copy(0, 0, textOnly.width(), textBottom));
        EXPECT_GT(drawnIn(withArrow, textBottom, withArrow.height()), 0); // the arrow
        window.reset();
        aboutTo->setIsAboutToDo(false);
        aboutTo->setIsReadyToDo(false);
    }
}

TEST_F(Window, LeavingWithAPendingSwitchStoresItAndRestartsTheHomeScreen)
{
    openWithColors();
    QTest::mouseClick(panel()->switcherView()->powerButton(), Qt::LeftButton);
    auto& application = platform::Application::instance();
    // Becoming inactive alone keeps the switch; reaching the background stores the armed change,
    // turning the stored value to false, and ends the application.
    application.setState(platform::Application::State::inactive);
    EXPECT_TRUE(vm()->isEnabled());
    application.setState(platform::Application::State::background);
    EXPECT_FALSE(ARVUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("isEnabled")).toBool());
    // No home screen answers on the test's bus: the application ends all the same.
    EXPECT_TRUE(platform::testing::waitUntil([&] { return terminations == 1; }));
    // Back to active, so the shared application state does not stay in the background.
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

// A window hidden without being minimised can no longer be seen either: the application is in the
// background, and the preview's frame clock stops until the window is back.
TEST_F(Window, AHiddenWindowPutsTheApplicationInTheBackgroundAndStopsTheFrameClock)
{
    using State = platform::Application::State;
    openWithColors();
    auto& application = platform::Application::instance();
    const CADisplayLinkDriverHelper& frameClock = CADisplayLinkDriverHelper::shared();
    // The application must first be out of the background with the clock running, so the hide is
    // seen as a change.
    ASSERT_TRUE(platform::testing::waitUntil([&] { return application.state() != State::background; }));
    ASSERT_TRUE(platform::testing::waitUntil([&] { return frameClock.isRunning(); }));

    window->hide();
    // Both are read straight after hide, without waiting.
    EXPECT_EQ(application.state(), State::background);
    EXPECT_FALSE(frameClock.isRunning());

    window->show();
    EXPECT_TRUE(platform::testing::waitUntil([&] { return application.state() != State::background; }));
    EXPECT_TRUE(frameClock.isRunning());
}

// The system overlays stay while a confirmation is pending, the way to confirm being to leave,
// and are asked away otherwise; systems before 16 are asked nothing.
TEST_F(Window, TheSystemOverlaysAreAskedForOnlyWhileAConfirmationIsPending)
{
    using Visibility = platform::PersistentSystemOverlays::Visibility;
    using Requests = std::vector<Visibility>;
    // Trace: opening asks overlays hidden; ready then armed asks visible once; dropping ready
    // while still armed asks nothing; disarming asks hidden, giving hidden, visible, hidden.
    platform::PersistentSystemOverlays::clearRecords();
    openWithColors();
    EXPECT_EQ(platform::PersistentSystemOverlays::recordedRequests(), Requests{Visibility::hidden});
    aboutTo->setIsReadyToDo(true);
    aboutTo->setIsAboutToDo(true);
    aboutTo->setIsReadyToDo(false);
    aboutTo->setIsAboutToDo(false);
    EXPECT_EQ(platform::PersistentSystemOverlays::recordedRequests(),
              (Requests{Visibility::hidden, Visibility::visible, Visibility::hidden}));
    window.reset();

    // The device is copied with a system version below 16 and restored at the end.
    const platform::Device saved = platform::Device::current();
    platform::Device old = saved;
    old.systemVersion = "15.7";
    platform::Device::setCurrent(old);
    platform::PersistentSystemOverlays::clearRecords();
    openWithColors();
    aboutTo->setIsAboutToDo(true);
    EXPECT_TRUE(platform::PersistentSystemOverlays::recordedRequests().empty());
    aboutTo->setIsAboutToDo(false);
    platform::Device::setCurrent(saved);
}

// The shortcut action runs in a process of its own: the preset it stores for the open window's
// screen, and a library it changes, reach the row, its dots and the preview while the window
// stays open.
TEST_F(Window, PresetsChosenOrRemovedByAnotherProcessReachTheOpenWindow)
{
    // Opens with the stored colours, as the other process's presets are what must show.
    open();
    PresetPicker* home = panel()->rootPage()->homePicker();
    // True only when the named preset's list has count colours and equals the view model's list,
    // the picker's dots and the preview's; a missing preset gives an empty list, which fails any
    // count above zero.
    auto showsColoursOf = [&](const QString& name, std::size_t count) {
        const auto preset = PresetManager::shared().lookupPreset(name);
        const ColorList colors = preset ? preset->displayColors() : ColorList{};
        return colors.size() == count && vm()->homeDisplayColors() == colors && home->dotsView()->colors() == colors
            && shownColors() == colors;
    };

    // runVivra runs the other process to its exit; a non-zero exit code prints its error output.
    const VivraRun chosen = runVivra({"create-preset", "--color-string", "ff0000,00ff00,0000ff", "--preset-name", "Sea",
                                      "--apply-to-light-mode"});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    // The name stored for the light screen once the process has applied its preset.
    const QString sea = PreferenceKeys::preset.light.value();
    EXPECT_TRUE(platform::testing::waitUntil([&] { return showsColoursOf(sea, 3); }, kArrival));
    EXPECT_EQ(home->titleLabel()->text(), QStringLiteral("Sea"));

    // A new "Sea" that is not applied replaces the one in use: the stored name moves to it, and
    // the old one is gone from the library.
    const VivraRun replaced = runVivra({"create-preset", "--color-string", "ffffff,000000", "--preset-name", "Sea", "--replace-existing"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    // The replacement gets a new stored name while the picker's title stays "Sea".
    const QString newSea = PreferenceKeys::preset.light.value();
    EXPECT_NE(newSea, sea);
    EXPECT_TRUE(platform::testing::waitUntil([&] { return showsColoursOf(newSea, 2); }, kArrival));
    EXPECT_EQ(home->titleLabel()->text(), QStringLiteral("Sea"));
    EXPECT_EQ(PresetManager::shared().lookupPreset(sea), nullptr);
}

// The panel stack's tint and footnote, the switcher bar and the confirmation hint follow a new
// accent with their springs: straight after the change they still show the old one, and then
// arrive.
TEST_F(Window, AccentChangesMoveWithTheSpringsOfTheStackTheSwitcherAndTheHint)
{
    openWithColors();
    aboutTo->setIsReadyToDo(true);
    AboutToDoView* hint = panel()->aboutToDoView();
    ASSERT_NE(hint, nullptr);
    const SwitcherButton* power = panel()->switcherView()->powerButton();
    auto shown = [&] {
        return std::array{panel()->tintColor(), panel()->footnoteView()->accentColor(), power->accent(), hint->accentColor()};
    };
    const QColor before = vm()->homeAccentColor().toQColor();
    // All four start on the same home accent.
    ASSERT_EQ(shown(), (std::array{before, before, before, before}));

    SpringValue::setAnimationsEnabled(true);
    platform::testing::MockClock clock; // the springs move as far as the test steps it, no further
    vm()->setHomeDisplayColors({tintOfLightness(35, 50, 30), greyOfLightness(70)});
    // The new home list must give a different accent, or the checks below would prove nothing.
    const QColor after = vm()->homeAccentColor().toQColor();
    ASSERT_NE(before, after);
    ASSERT_TRUE(platform::testing::drainMainQueue()); // every spring has its new target
    EXPECT_EQ(shown(), (std::array{before, before, before, before}));

    // Between the two on every channel, and neither of them.
    const auto between = [&](const QColor& c) {
        const auto within = [](float value, float a, float b) { return std::min(a, b) <= value && value <= std::max(a, b); };
        return c != before && c != after && within(c.redF(), before.redF(), after.redF())
            && within(c.greenF(), before.greenF(), after.greenF()) && within(c.blueF(), before.blueF(), after.blueF());
    };
    // A tenth of a second moves every spring partway; the message prints all four colours and both
    // ends.
    clock.advance(0.1);
    EXPECT_TRUE(platform::testing::waitUntil([&] { return std::ranges::all_of(shown(), between); }, kArrival))
        << shown()[0].name().toStdString() << " " << shown()[1].name().toStdString() << " " << shown()[2].name().toStdString()
        << " " << shown()[3].name().toStdString() << " from " << before.name().toStdString() << " to " << after.name().toStdString();
    // Ten more seconds settle all four exactly on the new accent, and the card's button text
    // follows.
    clock.advance(10);
    EXPECT_TRUE(platform::testing::waitUntil([&] { return shown() == std::array{after, after, after, after}; }, kArrival));
    EXPECT_EQ(panel()->card()->palette().color(QPalette::ButtonText), after);
}

TEST_F(Window, MoreAndBackMoveBetweenPagesAtMostOncePerInterval)
{
    openWithColors();
    // The more page is taller: the stack grows from the root page's height to the full panel
    // height, and the footnote goes.
    PanelBottomBar* bar = panel()->bottomBar();
    EXPECT_TRUE(bar->moreButton()->isVisible());
    EXPECT_FALSE(bar->backButton()->isVisible());
    EXPECT_EQ(panel()->navigationStack()->height(), int(rootPanelHeight));

    QTest::mouseClick(bar->moreButton(), Qt::LeftButton);
    // Taps go through the routing throttle: the page changes only once deliver() runs.
    deliver();
    EXPECT_TRUE(panelVM->isInMorePanel());
    EXPECT_EQ(panel()->navigationStack()->topPage(), panel()->morePage());
    EXPECT_EQ(panel()->navigationStack()->height(), int(panelHeight));
    EXPECT_FALSE(bar->moreButton()->isVisible());
    EXPECT_TRUE(bar->backButton()->isVisible());
    EXPECT_FALSE(panel()->isFootnoteShown());

    // Within the interval: two taps, and only the latest moves, when the interval ends.
    ASSERT_TRUE(routing.armed);
    // The first move armed the throttle with the view model's interval of 675 ms.
    EXPECT_EQ(routing.interval, PanelViewModel::kThrottleInterval);
    EXPECT_EQ(routing.interval.count(), 675);
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    // Events alone move nothing while the interval runs.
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
    // Leaving the root page clears the offer; sending the root page again clears an armed switch.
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
    // On the lock list the back button takes the lock accent; on the home list, the home accent.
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
    // Respring shows only on the settings page once a restart is suggested; the suggestion
    // outlasts visits to root and the home list, so it shows again back on settings.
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
    // Clicking it ends the application, counted in terminations.
    QTest::mouseClick(respring, Qt::LeftButton);
    EXPECT_TRUE(platform::testing::waitUntil([&] { return terminations == 1; }));
}

TEST_F(Window, EachVisitToTheSettingsPageStartsAtTheTop)
{
    open();
    QScrollBar* bar = panel()->morePage()->scrollArea()->verticalScrollBar();
    for (int visit = 1; visit <= 2; ++visit) {
        panelVM->panelTypeSubject().send(PanelType::more());
        route();
        ASSERT_EQ(panel()->navigationStack()->topPage(), panel()->morePage());
        EXPECT_EQ(bar->value(), 0) << "visit " << visit;
        // The page must scroll at all, or a value of 0 on the next visit would prove nothing.
        ASSERT_GT(bar->maximum(), 0);
        // Left at the bottom; the next visit must still start at 0.
        bar->setValue(bar->maximum());
        panelVM->panelTypeSubject().send(PanelType::root());
        route();
        ASSERT_EQ(panel()->navigationStack()->topPage(), panel()->rootPage());
    }
}

TEST_F(Window, NavigateLinksOpenTheirPage)
{
    // Each link with the page flag that should be set; after each, the root link returns so every
    // case starts on the root page.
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
        // The expected top page follows the same flags: lock list, home list, else settings.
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
    // The click swaps in a different view model of the dark appearance; every page and the shared
    // style move to it.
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
    // The snapshot is of the whole window, so its size is the window's in device pixels.
    EXPECT_EQ(after->snapshotWindow()->grab().size(), window->size() * window->devicePixelRatio());
    // The dark model reads the dark keys: the preview follows its values.
    EXPECT_EQ(window->backgroundView()->displaySpeed(), after->speed());
    EXPECT_EQ(panel()->switcherView()->appearanceButton()->accessibleName(), QStringLiteral("Dark Mode"));
    // In the dark appearance its first symbol is full and the second dimmed.
    EXPECT_EQ(panel()->switcherView()->appearanceButton()->symbolOpacity(0), 1.0);
    EXPECT_EQ(panel()->switcherView()->appearanceButton()->symbolOpacity(1), SwitcherView::kDimmedOpacity);

    // A second click goes back to light.
    QTest::mouseClick(panel()->switcherView()->appearanceButton(), Qt::LeftButton);
    EXPECT_EQ(vm()->colorScheme(), ViewModel::ColorScheme::light);
}

TEST_F(Window, TextsTakeTheAccentOnlyWithALightPresetInTheLightAppearance)
{
    // Both lists start at grey 90; the second colour, 80 or 60, makes the preset light or not.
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
        // Arming the switch makes the hint exist, so its accent can be checked too.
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
    // On the lock list the switcher and the preview both follow the lock screen's colours.
    panelVM->panelTypeSubject().send(PanelType::preset(PanelTarget::lockScreen));
    route();
    EXPECT_EQ(panel()->switcherView()->switcherColors(), kLock);
    EXPECT_EQ(shownColors(), kLock);
}

TEST_F(Window, WhileASnapshotIsTakenThePreviewStandsStillAndThePanelIsGone)
{
    openWithColors();
    vm()->setSpeed(0.7);
    // While the snapshot is taken, the preview stands at speed 0 with the snapshot transition as
    // its duration. The panel is hidden and lets mouse input through. Afterwards the stored 0.7
    // comes back, with the duration of 12 set meanwhile.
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
    // Counts the preferences reload notification; flush is asserted before each count is read.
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
    // Background and active add nothing: only going inactive posts.
    EXPECT_EQ(counter.count(), before + 1);
}

TEST_F(Window, OnAPadThePreviewIsASquareOfTheDiagonal)
{
    // The square's side is the diagonal, centred on the window: 1024 by 768 has a diagonal of
    // 1280, so it starts 128 left of and 256 above the window.
    EXPECT_EQ(BackgroundView::padFrame(QSize(1024, 768)), QRect(-128, -256, 1280, 1280));
    platform::Device device = platform::Device::current();
    const platform::Device saved = device;
    device.idiom = platform::Device::Idiom::pad;
    platform::Device::setCurrent(device);
    open();
    window->resize(600, 800);
    QCoreApplication::processEvents();
    // 600 by 800 has a diagonal of 1000, so the gradient starts at (-200, -100).
    EXPECT_EQ(window->backgroundView()->gradient()->geometry(), QRect(-200, -100, 1000, 1000));
    platform::Device::setCurrent(saved);
}

TEST_F(Window, KeepsWorkingAtTheSmallestSize)
{
    openWithColors();
    window->resize(ContentView::kMinimumSize);
    QCoreApplication::processEvents();
    // At the minimum size the card, moved into panel coordinates by the stack's position, must lie
    // inside the panel, and more must still navigate.
    const QRect card = panel()->card()->geometry().translated(panel()->panelStack()->pos());
    EXPECT_TRUE(panel()->rect().contains(card));
    QTest::mouseClick(panel()->bottomBar()->moreButton(), Qt::LeftButton);
    route();
    EXPECT_TRUE(panelVM->isInMorePanel());
}

TEST_F(Window, ThePanelStackIsCentredInTheWindowOnEveryPage)
{
    openWithColors();
    window->resize(ContentView::kDefaultSize);
    QCoreApplication::processEvents();
    // Visits every page and returns to root; each time the stack's vertical centre must be within
    // 2 pixels of the window's.
    const PanelType pages[] = {PanelType::root(), PanelType::preset(PanelTarget::lockScreen), PanelType::preset(PanelTarget::homeScreen),
                               PanelType::more(), PanelType::root()};
    for (const PanelType& page : pages) {
        panelVM->panelTypeSubject().send(page);
        route();
        QCoreApplication::processEvents();
        const QRect stack(panel()->panelStack()->mapTo(window.get(), QPoint()), panel()->panelStack()->size());
        SCOPED_TRACE(testing::Message() << "stack " << stack.top() << "-" << stack.bottom());
        EXPECT_NEAR(stack.top() + stack.height() / 2.0, window->height() / 2.0, 2);
        // The card, the biggest part, is centred with it.
        const QRect card(panel()->card()->mapTo(window.get(), QPoint()), panel()->card()->size());
        EXPECT_TRUE(stack.contains(card));
    }
}

TEST_F(Window, AShownHintPushesTheStackUpClearOfItButNeverPastTheTop)
{
    struct Case {
        const char* name;
        QSize size;
        bool switchedOff;
        PanelType page;
    };
    // The cases mix an armed switch and the offer, the smallest and default sizes, and the root,
    // settings and home list pages.
    const Case cases[] = {
        {"a switch at the smallest size", ContentView::kMinimumSize, false, PanelType::root()},
        {"the offer at the smallest size", ContentView::kMinimumSize, true, PanelType::root()},
        {"the offer on the settings page at the smallest size", ContentView::kMinimumSize, true, PanelType::more()},
        {"the offer on the settings page", ContentView::kDefaultSize, true, PanelType::more()},
        {"the offer on a list", ContentView::kDefaultSize, true, PanelType::preset(PanelTarget::homeScreen)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from default settings, then sets the switch so either the offer or the
        // power button applies.
        ARVUserDefaults::standardUserDefaults().resetToDefaultValues();
        openWithColors();
        window->resize(c.size);
        vm()->setIsEnabled(!c.switchedOff);
        // From the root page: "more" sent on the settings page goes back.
        panelVM->panelTypeSubject().send(PanelType::root());
        route();
        panelVM->panelTypeSubject().send(c.page);
        route();
        ASSERT_EQ(panelVM->isInRootPanel(), c.page == PanelType::root());
        // Moving between pages cancels what was pending: the hint comes once the page is there.
        if (c.switchedOff)
            aboutTo->setIsReadyToDo(true);
        else
            QTest::mouseClick(panel()->switcherView()->powerButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        const AboutToDoView* hint = panel()->aboutToDoView();
        ASSERT_NE(hint, nullptr);
        const QRect shownHint(hint->mapTo(window.get(), QPoint()), hint->size());
        const QRect stack(panel()->panelStack()->mapTo(window.get(), QPoint()), panel()->panelStack()->size());
        SCOPED_TRACE(testing::Message() << "stack " << stack.top() << "-" << stack.bottom() << ", hint from " << shownHint.top());
        // With VIVRA_UI_GRAB_DIR set, each case's window is saved as hint-N.png, N being the
        // case's index.
        if (qEnvironmentVariableIsSet("VIVRA_UI_GRAB_DIR"))
            window->grab().save(QDir(qEnvironmentVariable("VIVRA_UI_GRAB_DIR")).filePath(QStringLiteral("hint-%1.png").arg(&c - cases)));
        // The hint sits on the window's bottom edge, and the stack stays below the top and clear
        // of it.
        EXPECT_EQ(shownHint.bottom(), window->rect().bottom());
        EXPECT_GE(stack.top(), 0);
        EXPECT_FALSE(stack.intersects(shownHint));
        // A centred stack ends at (H + h) / 2: with H 800 and h 500 that is 650, so a hint
        // starting below 650 leaves the stack centred.
        if (c.size == ContentView::kDefaultSize && shownHint.top() > (window->height() + stack.height()) / 2) {
            // Room enough below the centred stack: it stays centred.
            EXPECT_NEAR(stack.top() + stack.height() / 2.0, window->height() / 2.0, 2);
        }
        window.reset();
    }
}

TEST_F(Window, EveryControlIsReachedWithTheKeyboard)
{
    openWithColors();
    // Focus and key events need the window to be active.
    window->activateWindow();
    panel()->switcherView()->saveButton()->setFocus();
    QList<QWidget*> reached;
    // Eight Tab presses from the save button, recording where focus was before each; the listed
    // controls must be among them, in any order.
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
    // Space on the focused more button navigates like a click.
    QTest::keyClick(panel()->bottomBar()->moreButton(), Qt::Key_Space);
    route();
    EXPECT_TRUE(panelVM->isInMorePanel());
}

TEST_F(Window, TheLockScreenListsHintIsInsetAndReadableOnTheCardInBothAppearances)
{
    for (auto scheme : {ViewModel::ColorScheme::light, ViewModel::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ViewModel::ColorScheme::light ? "light" : "dark");
        openWithColors(scheme);
        panelVM->panelTypeSubject().send(PanelType::preset(PanelTarget::lockScreen));
        route();
        QCoreApplication::processEvents();
        PresetPanelView* page = panel()->lockPresetPage();
        QLabel* label = page->hintHolder()->label();
        ASSERT_TRUE(label->isVisible());

        // As far from the card's edges and the scroll bar as a row's text.
        const QWidget* viewport = page->scrollArea()->viewport();
        const QRect text = label->rect().translated(label->mapTo(viewport, QPoint()));
        // At least 16 points in from both sides of the scroll area's viewport.
        EXPECT_GE(text.left(), 16);
        EXPECT_LE(text.right(), viewport->width() - 1 - 16);

        // The text's strongest pixel against the card around it.
        page->scrollArea()->verticalScrollBar()->setValue(0);
        // Grabs only the label's area after scrolling to the top; its top-left pixel stands for
        // the card behind the text.
        const QImage image = window->grab(QRect(label->mapTo(window.get(), QPoint()), label->size())).toImage();
        const QRgb card = image.pixel(0, 0);
        double best = 1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, contrast(image.pixel(x, y), card));
        }
        // The strongest pixel must reach 4.5 against it; best starts at 1, the ratio of identical
        // colours.
        EXPECT_GE(best, 4.5);
        panelVM->panelTypeSubject().send(PanelType::root());
        route();
    }
}

TEST_F(Window, OnAShortScreenTheWindowOpensInsideItsFreeArea)
{
    const QRect laptop(0, 0, 1366, 768);
    const QRect belowPanel(0, 28, 1366, 740); // a desktop panel along the top
    const QMargins titleBar(0, 37, 0, 0);
    struct Case {
        QRect available;
        QMargins frame;
        QSize size;
    };
    // Per the table, the content is 390 wide, or 320 with less room, and as tall as the available
    // height less the frame, between 568 and 844; 740 less a 37 title bar gives 703.
    const Case cases[] = {
        {laptop, {}, {390, 768}},
        {belowPanel, titleBar, {390, 703}},
        {QRect(0, 0, 1920, 1080), titleBar, {390, 844}},
        {QRect(1920, 0, 1366, 768), titleBar, {390, 731}}, // a second screen
        {QRect(0, 0, 1024, 500), titleBar, {390, 568}},    // shorter than the minimum
        {QRect(0, 0, 300, 768), {}, {320, 768}},           // narrower than the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available.x() << "," << c.available.y() << " " << c.available.width() << "x"
                                        << c.available.height());
        const QRect content = ContentView::openingGeometry(c.available, c.frame);
        EXPECT_EQ(content.size(), c.size);
        const QRect framed = content.marginsAdded(c.frame);
        // Only a window that fits can be required inside and centred; centring allows 1 pixel of
        // difference between opposite gaps.
        if (framed.height() <= c.available.height() && framed.width() <= c.available.width()) {
            EXPECT_TRUE(c.available.contains(framed));
            // Centred in what is left.
            EXPECT_LE(std::abs((framed.left() - c.available.left()) - (c.available.right() - framed.right())), 1);
            EXPECT_LE(std::abs((framed.top() - c.available.top()) - (c.available.bottom() - framed.bottom())), 1);
        } else {
            // Too small even for the minimum: the title bar and the left edge stay reachable.
            EXPECT_GE(framed.top(), c.available.top());
            EXPECT_GE(framed.left(), c.available.left());
        }
    }

    // A real window on the test's screen, which is shorter than the phone: the panel, the hint of
    // a pending switch and the footnote are all on it.
    WindowStyle::shared().setColorScheme(ViewModel::ColorScheme::light);
    // Built directly and placed by placeOnScreen before showing, so the opening geometry is worked
    // out for the real screen.
    window = std::make_unique<ContentView>(ViewModel::ColorScheme::light, aboutTo.get(), panelVM.get());
    window->placeOnScreen();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect available = window->screen()->availableGeometry();
    // The screen must be shorter than the default height, or the shortening would go unexercised.
    ASSERT_LT(available.height(), ContentView::kDefaultSize.height()) << "the test needs a short screen";
    EXPECT_TRUE(available.contains(window->frameGeometry()));
    // As tall as the screen lets it be, frame and all.
    EXPECT_EQ(window->frameGeometry().height(), available.height());
    QTest::mouseClick(panel()->switcherView()->powerButton(), Qt::LeftButton);
    ASSERT_TRUE(aboutTo->isAboutToDo());
    // Hint, footnote and card must each lie fully within the available screen area.
    for (const QWidget* part : {static_cast<const QWidget*>(panel()->aboutToDoView()), static_cast<const QWidget*>(panel()->footnoteView()),
                                static_cast<const QWidget*>(panel()->card())}) {
        ASSERT_NE(part, nullptr);
        const QRect onScreen(part->mapToGlobal(QPoint(0, 0)), part->size());
        EXPECT_TRUE(available.contains(onScreen)) << part->metaObject()->className();
    }
}
