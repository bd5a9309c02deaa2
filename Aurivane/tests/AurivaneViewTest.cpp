/*
 * Drives AurivaneView and AurivaneRootController through the shared VivraWallpaperSettings and the
 * stored preferences. Each fixture test first lets the shared settings run the wallpaper. It then
 * stores values and waits until the settings' reload count rises, since the view takes stored
 * values only on a reload. Expectations read either the view's own last-loaded values or what it
 * handed its VivraView renderer. The fixture fixes the host appearance to light, so the light keys
 * apply unless a test switches scheme.
 */
#include "Aurivane/AurivaneController.h"
#include "Aurivane/AurivaneRootController.h"
#include "Aurivane/AurivaneView.h"
#include "Aurivane/VivraWallpaperSettings.h"

#include "Glowmesh/VivraView.h"
#include "shared/ARVUserDefaults.h"
#include "shared/PreferenceKeys.h"
#include "shared/PresetManager.h"

#include <platform/Device.h>
#include <platform/HostPluginRegistry.h>
#include <platform/Random.h>
#include <platform/testing/TestSupport.h>

#include <QGraphicsOpacityEffect>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using platform::testing::waitUntil;
using ColorList = AurivaneView::ColorList;

namespace {

ColorList colorsOf(const char* preset)
{
    // Returns the colours a named preset displays; every name passed here must be one the preset
    // manager knows, since the lookup result is dereferenced directly.
    return PresetManager::shared().lookupPreset(QString::fromLatin1(preset))->displayColors();
}

// Both lists are copies, sorted in place by red, green, blue then alpha, so equality afterwards
// means the same colours with the same repeat counts in any order: {A,B,B} matches {B,A,B} but not
// {A,A,B}.
bool isPermutationOf(ColorList a, ColorList b)
{
    auto less = [](const platform::PlatformColor& x, const platform::PlatformColor& y) {
        return std::tie(x.red, x.green, x.blue, x.alpha) < std::tie(y.red, y.green, y.blue, y.alpha);
    };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    return a == b;
}

// Lets the shared settings run the wallpaper: the home screen shows, the throttle has delivered.
void showHomeScreen()
{
    VivraWallpaperSettings::shared().setIsHomeScreenVisible(true);
    // The decision reaches isPaused only after the throttle delivers on the main loop, so the
    // setter's effect cannot be checked at once.
    ASSERT_TRUE(waitUntil([] { return !VivraWallpaperSettings::shared().isPaused(); }));
}

// Stores a value and waits until the view's settings object counted the store's post.
template <typename T>
void store(const Setting<T>& setting, const T& value)
{
    // The count is read before storing, so a post handled before the wait begins still shows as a
    // rise.
    const auto before = VivraWallpaperSettings::shared().shouldReloadDefaults();
    setting.setValue(value);
    ASSERT_TRUE(waitUntil([&] { return VivraWallpaperSettings::shared().shouldReloadDefaults() > before; }));
}

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::HostPluginRegistry::instance().setAppearance(platform::Appearance::light);
        // Built here so its reload registration exists before any test stores a value; a post sent
        // earlier would reach no one.
        VivraWallpaperSettings::shared(); // registers for the posts before anything is stored
    }

    std::unique_ptr<AurivaneView> makeShownView()
    {
        auto view = std::make_unique<AurivaneView>();
        view->resize(120, 240);
        view->show();
        return view;
    }
};

TEST(AurivaneViewCreation, UnspecifiedStyleStartsWithDarkPresetsThenTheEnvironmentDecides)
{
    PreferenceKeys::preset.light.setValue(QStringLiteral("ocean"));
    PreferenceKeys::lockPreset.light.setValue(QStringLiteral("lemon"));
    PreferenceKeys::preset.dark.setValue(QStringLiteral("sunset"));
    PreferenceKeys::lockPreset.dark.setValue(QStringLiteral("neon"));
    // This test runs without the fixture, so the host appearance is still unspecified, the case
    // the view meets before it is shown.
    ASSERT_EQ(platform::HostPluginRegistry::instance().appearance(), platform::Appearance::unspecified);

    AurivaneView view;
    EXPECT_EQ(view.homeColors(), colorsOf("sunset"));
    EXPECT_EQ(view.lockColors(), colorsOf("neon"));
    EXPECT_EQ(view.colorScheme(), AurivaneView::ColorScheme::light);
    // What a host reads by name: the presets last read.
    EXPECT_EQ(view.property("homePreset").toString(), QStringLiteral("sunset"));
    EXPECT_EQ(view.property("lockPreset").toString(), QStringLiteral("neon"));

    // Showing the view lets it take the light appearance from its environment and reload both
    // presets from the light keys.
    view.show();
    EXPECT_EQ(view.homeColors(), colorsOf("ocean"));
    EXPECT_EQ(view.lockColors(), colorsOf("lemon"));
    EXPECT_EQ(view.property("homePreset").toString(), QStringLiteral("ocean"));
    EXPECT_EQ(view.property("lockPreset").toString(), QStringLiteral("lemon"));
}

TEST_F(ViewFixture, PreferencesPostReloadsEveryValueOfTheAppearance)
{
    showHomeScreen();
    auto view = makeShownView();
    EXPECT_EQ(view->speed(), 1.0);
    EXPECT_EQ(view->frameLimit(), 60);

    ARVUserDefaults& defaults = ARVUserDefaults::standardUserDefaults();
    defaults.beginUpdates();
    PreferenceKeys::preset.light.setValue(QStringLiteral("lemon"));
    PreferenceKeys::speed.light.setValue(0.25);
    PreferenceKeys::bias.light.setValue(0.02);
    PreferenceKeys::noise.light.setValue(0.1);
    PreferenceKeys::duration.light.setValue(3.0);
    PreferenceKeys::opacity.light.setValue(0.75);
    PreferenceKeys::frameLimit.light.setValue(24);
    PreferenceKeys::renderScale.light.setValue(0.5);
    // Taken inside the batch: the eight stores between beginUpdates and endUpdates must raise the
    // count by exactly one, not eight.
    const auto before = VivraWallpaperSettings::shared().shouldReloadDefaults();
    defaults.endUpdates();
    ASSERT_TRUE(waitUntil([&] { return VivraWallpaperSettings::shared().shouldReloadDefaults() == before + 1; }));

    VivraView* renderer = view->vivraView();
    EXPECT_EQ(renderer->color().get(), colorsOf("lemon"));
    EXPECT_EQ(renderer->speed().get(), 0.25);
    EXPECT_EQ(renderer->bias().get(), 0.02);
    EXPECT_EQ(renderer->noise().get(), 0.1);
    EXPECT_EQ(renderer->transitionSpeed().get(), 3.0);
    EXPECT_EQ(renderer->frameLimit().get(), 24);
    EXPECT_EQ(renderer->renderScale().get(), 0.5);
    EXPECT_FALSE(renderer->pauseRender().get());
    EXPECT_TRUE(renderer->repeats());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(renderer->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.75);
}

TEST_F(ViewFixture, StoredValuesOfTheWrongTypeReadAsTheirDefaults)
{
    showHomeScreen();
    auto view = makeShownView();
    ARVUserDefaults& defaults = ARVUserDefaults::standardUserDefaults();
    defaults.beginUpdates();
    // Keys are written directly by name with wrong types: a word for a number, a fractional string
    // for an integer frame limit, a non-finite string for opacity, and a list for a preset name.
    defaults.setObject(QStringLiteral("fast"), QStringLiteral("lightSpeed"));
    defaults.setObject(QStringLiteral("12.5"), QStringLiteral("lightFrameLimit"));
    defaults.setObject(QStringLiteral("inf"), QStringLiteral("lightOpacity"));
    defaults.setObject(QVariant(QStringList{QStringLiteral("ocean"), QStringLiteral("lemon")}), QStringLiteral("lightPreset"));
    const auto before = VivraWallpaperSettings::shared().shouldReloadDefaults();
    defaults.endUpdates();
    ASSERT_TRUE(waitUntil([&] { return VivraWallpaperSettings::shared().shouldReloadDefaults() == before + 1; }));
    // Each falls back to its light default: speed 1.0, 60 frames, opacity 1.0, and the default
    // preset's colour count.
    EXPECT_EQ(view->speed(), 1.0);
    EXPECT_EQ(view->frameLimit(), 60);
    EXPECT_EQ(view->opacity(), 1.0);
    EXPECT_EQ(view->homeColors().size(), colorsOf("appleIntelligence").size());
}

TEST_F(ViewFixture, PauseHandsTheRendererSpeedZeroAndResumeTheSpeedAsLastLoaded)
{
    showHomeScreen();
    auto view = makeShownView();
    ASSERT_EQ(view->vivraView()->speed().get(), 1.0);

    VivraWallpaperSettings::shared().setIsScreenOn(false);
    // While paused the renderer is handed speed 0, but the view still reports the speed it last
    // loaded.
    ASSERT_TRUE(waitUntil([&] { return view->vivraView()->speed().get() == 0.0; }));
    EXPECT_EQ(view->speed(), 1.0);

    // Stored without a post: not seen until the next reload.
    ARVUserDefaults::standardUserDefaults().platform::UserDefaults::setObject(0.3, QStringLiteral("lightSpeed"));
    VivraWallpaperSettings::shared().setIsScreenOn(true);
    ASSERT_TRUE(waitUntil([&] { return view->vivraView()->speed().get() != 0.0; }));
    // Resume restores 1.0, not the 0.3 written without a post, since no reload ran in between.
    EXPECT_EQ(view->vivraView()->speed().get(), 1.0);
}

TEST_F(ViewFixture, StillGradientShufflesItsColoursOnEveryPauseAndResume)
{
    struct Row {
        double speed;
        double duration;
        bool shuffles;
    };
    showHomeScreen();
    auto view = makeShownView();
    store(PreferenceKeys::preset.light, QStringLiteral("ocean"));
    store(PreferenceKeys::lockPreset.light, QStringLiteral("sunset"));
    // A fixed seed keeps the shuffle outcomes the same from run to run.
    platform::RandomSource::seed(7);
    VivraWallpaperSettings& settings = VivraWallpaperSettings::shared();
    // The rows expect a shuffle at speeds 0 and 0.0005 but not 0.001 or 1.0, and none at speed 0
    // when the duration is 0.001.
    for (const Row& row : {Row{0.0, 10.0, true}, Row{0.0005, 10.0, true}, Row{0.001, 10.0, false}, Row{0.0, 0.001, false},
                           Row{1.0, 10.0, false}}) {
        store(PreferenceKeys::speed.light, row.speed);
        store(PreferenceKeys::duration.light, row.duration);
        ASSERT_EQ(view->speed(), row.speed);
        for (bool pause : {true, false}) {
            const ColorList home = view->homeColors();
            const ColorList lock = view->lockColors();
            // The poster board pauses in any display mode, so each row toggles a pause and then a
            // resume.
            settings.setIsPosterBoardVisible(pause);
            ASSERT_TRUE(waitUntil([&] { return settings.isPaused() == pause; }));
            EXPECT_TRUE(isPermutationOf(view->homeColors(), home));
            EXPECT_TRUE(isPermutationOf(view->lockColors(), lock));
            // A shuffle of four colours keeps their order one time in 24, so the two lists are
            // judged together.
            const bool reordered = view->homeColors() != home || view->lockColors() != lock;
            EXPECT_EQ(reordered, row.shuffles) << row.speed << " " << row.duration << " pause " << pause;
        }
    }
}

TEST_F(ViewFixture, LockScreenShowsTheLockListAndAMissingPresetShowsNothing)
{
    showHomeScreen();
    auto view = makeShownView();
    store(PreferenceKeys::preset.light, QStringLiteral("ocean"));
    // A preset name the manager lacks: the lock list becomes empty rather than keeping the
    // previous colours.
    store(PreferenceKeys::lockPreset.light, QStringLiteral("glowmesh-generated-deleted"));
    EXPECT_EQ(view->vivraView()->color().get(), colorsOf("ocean"));

    VivraWallpaperSettings::shared().setIsLockScreenVisible(true);
    VivraWallpaperSettings::shared().setIsHomeScreenVisible(false);
    // Lock visible with home hidden switches the view to the lock list at once, with no wait for
    // the throttle.
    EXPECT_TRUE(view->lockColors().empty());
    EXPECT_TRUE(view->vivraView()->color().get().empty());

    store(PreferenceKeys::lockPreset.light, QStringLiteral("lemon"));
    // Storing a known lock preset fills the renderer with its colours again.
    EXPECT_EQ(view->vivraView()->color().get(), colorsOf("lemon"));
}

TEST_F(ViewFixture, ColourSchemeChangeReadsTheOtherAppearanceAtOnce)
{
    showHomeScreen();
    auto view = makeShownView();
    PreferenceKeys::preset.dark.setValue(QStringLiteral("winter"));
    // Changing scheme reloads from the dark keys immediately: the winter preset stored without a
    // post shows, and speed, opacity and frame limit take their dark values.
    view->setColorScheme(AurivaneView::ColorScheme::dark);
    EXPECT_EQ(view->homeColors(), colorsOf("winter"));
    EXPECT_EQ(view->speed(), 0.5);
    EXPECT_EQ(view->vivraView()->speed().get(), 0.5);
    EXPECT_EQ(view->opacity(), 0.5);
    EXPECT_EQ(view->frameLimit(), 30);
}

TEST(AurivaneRootControllerLayout, HostedViewReachesAboveTheTopOnlyOnAPad)
{
    struct Row {
        platform::Device::Idiom idiom;
        int overhang;
    };
    // Only the pad idiom expects an overhang, of 24 pixels.
    for (const Row& row : {Row{platform::Device::Idiom::phone, 0}, Row{platform::Device::Idiom::pad, 24},
                           Row{platform::Device::Idiom::carPlay, 0}}) {
        platform::Device device;
        device.idiom = row.idiom;
        platform::Device::setCurrent(device);
        AurivaneRootController root;
        root.resize(300, 500);
        root.show(); // a hidden widget gets its resize only when shown
        EXPECT_EQ(root.isPad(), row.idiom == platform::Device::Idiom::pad);
        // For the pad row the controller sits at y -24 and is 524 tall, while its root view fills
        // it from 0, so the content reaches 24 pixels above the root's top.
        EXPECT_EQ(root.controller()->geometry(), QRect(0, -row.overhang, 300, 500 + row.overhang));
        EXPECT_EQ(root.controller()->rootView()->geometry(), QRect(0, 0, 300, 500 + row.overhang));
        EXPECT_TRUE(root.canShowWhileLocked());
        EXPECT_TRUE(root.controller()->canShowWhileLocked());
        EXPECT_FALSE(root.controller()->shouldAutorotate());
        EXPECT_TRUE(root.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

} // namespace
