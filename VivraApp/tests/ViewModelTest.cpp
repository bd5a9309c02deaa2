/*
 * Tests ViewModel's settings, colours, accent colours and snapshots. Settings come from
 * per-appearance preference keys with different dark and light defaults, while common keys are
 * shared by both. Display colours are looked up by preset name through PresetManager, and a
 * missing preset gives no colours. Accent colours are pulled to a lightness bound that depends on
 * the scheme. A snapshot turns off window input and arms an injected ManualThrottleTimer; only
 * when the test fires it is the window grabbed, saved as a PNG and followed by a success or error
 * haptic.
 */
#include "ColorsOfLightness.h"

#include "VivraApp/AccentColors.h"
#include "VivraApp/ViewModel.h"

#include "platform/Device.h"
#include "platform/NotificationFeedbackGenerator.h"
#include "platform/PhotoLibrary.h"
#include "platform/testing/ManualThrottleTimer.h"
#include "platform/testing/TestSupport.h"

#include "shared/ColorMaths.h"
#include "shared/PreferenceKeys.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using platform::NotificationFeedbackGenerator;
using platform::PlatformColor;
using ColorScheme = ViewModel::ColorScheme;

namespace {

// Scales ColorMaths::lightness by 100 so results read on the 0–100 L* scale of the 25 and 75
// bounds checked below.
double lStar(const PlatformColor& color)
{
    return ColorMaths::lightness(color) * 100.0;
}

// Hue angle of a colour in degrees.
double hueOf(const PlatformColor& color)
{
    // sRGB to XYZ to Lab; lab[1] and lab[2] are the a* and b* axes the hue angle is taken from.
    const auto lab = ColorMaths::xyzToLab(ColorMaths::srgbToXYZ(ColorMaths::rgbaComponents(color)));
    // atan2 gives -180..180 degrees; the tests compare hues of the same colour family with a
    // tolerance, so wrap-around does not arise.
    return std::atan2(lab[2], lab[1]) * 180.0 / M_PI;
}

} // namespace

// Dark defaults are half speed and opacity at 30 frames; light defaults are full at 60 frames; the
// loop checks the values both share.
TEST(ViewModelSettings, AnEmptyStoreReadsEachAppearancesDefaults)
{
    ViewModel dark(ColorScheme::dark);
    EXPECT_DOUBLE_EQ(dark.speed(), 0.5);
    EXPECT_DOUBLE_EQ(dark.opacity(), 0.5);
    EXPECT_EQ(dark.frameLimit(), 30);
    EXPECT_EQ(dark.homePresetName(), "starry");
    EXPECT_EQ(dark.lockPresetName(), "starry");

    ViewModel light(ColorScheme::light);
    EXPECT_DOUBLE_EQ(light.speed(), 1.0);
    EXPECT_DOUBLE_EQ(light.opacity(), 1.0);
    EXPECT_EQ(light.frameLimit(), 60);
    EXPECT_EQ(light.homePresetName(), "appleIntelligence");

    for (const ViewModel* model : {&dark, &light}) {
        EXPECT_DOUBLE_EQ(model->bias(), 0.005);
        EXPECT_DOUBLE_EQ(model->noise(), 0.0);
        EXPECT_DOUBLE_EQ(model->duration(), 10.0);
        EXPECT_DOUBLE_EQ(model->renderScale(), 1.0);
        EXPECT_TRUE(model->isEnabled());
        EXPECT_DOUBLE_EQ(model->displayModeValue(), 120.0);
        EXPECT_FALSE(model->isCarPlayEnabled());
        EXPECT_FALSE(model->isLowPowerModeAllowed());
        EXPECT_EQ(model->initialDisplayMode(), DisplayMode::both);
        EXPECT_TRUE(model->isControlPanelVisible());
        EXPECT_FALSE(model->isSavingSnapshot());
        EXPECT_FALSE(model->homeDisplayColors().empty());
        EXPECT_FALSE(model->lockDisplayColors().empty());
    }
    // Two models get distinct ids even though they are built the same way apart from the scheme.
    EXPECT_NE(dark.id(), light.id());
}

TEST(ViewModelSettings, WritesGoToTheKeysOfItsOwnAppearance)
{
    ViewModel dark(ColorScheme::dark);
    int speedSignals = 0;
    // Counts speedChanged so that only the one setSpeed call, and none of the other setters, is
    // seen to emit it.
    QObject::connect(&dark, &ViewModel::speedChanged, [&] { ++speedSignals; });
    dark.setSpeed(2.5);
    dark.setFrameLimit(15);
    dark.setHomePresetName("inkAndWash");
    dark.setLockPresetName("vivra");
    dark.setIsEnabled(false);
    EXPECT_EQ(speedSignals, 1);

    EXPECT_DOUBLE_EQ(PreferenceKeys::speed.dark.value(), 2.5);
    // The light key keeps its default, which shows the dark model's write went only to its own
    // key.
    EXPECT_DOUBLE_EQ(PreferenceKeys::speed.light.value(), 1.0);
    EXPECT_EQ(PreferenceKeys::frameLimit.dark.value(), 15);
    EXPECT_EQ(PreferenceKeys::preset.dark.value(), "inkAndWash");
    EXPECT_EQ(PreferenceKeys::lockPreset.dark.value(), "vivra");
    EXPECT_FALSE(PreferenceKeys::isEnabled.value());

    ViewModel light(ColorScheme::light);
    EXPECT_DOUBLE_EQ(light.speed(), 1.0);
    EXPECT_EQ(light.homePresetName(), "appleIntelligence");
    // isEnabled has a single key, so a light model made later reads the false written by the dark
    // one.
    EXPECT_FALSE(light.isEnabled()) << "common keys are shared by both appearances";
}

TEST(ViewModelSettings, InitialDisplayModeFollowsTheStoredValue)
{
    const struct {
        double value;
        DisplayMode mode;
    } cases[] = {{40.0, DisplayMode::lock}, {40.5, DisplayMode::home}, {80.0, DisplayMode::home}, {80.5, DisplayMode::both}};
    for (const auto& c : cases) {
        PreferenceKeys::displayMode.setValue(c.value);
        ViewModel model(ColorScheme::light);
        EXPECT_EQ(model.initialDisplayMode(), c.mode) << c.value;
        // initialDisplayMode is read once at construction; later writes to the value leave it
        // alone.
        model.setDisplayModeValue(10.0);
        EXPECT_EQ(model.initialDisplayMode(), c.mode) << "fixed at creation";
    }
}

TEST(ViewModelColors, ADeletedPresetGivesNoColoursAndTheAssetAccent)
{
    // A one-colour user preset under a generated id, saved and reloaded so the stored name first
    // points at something real.
    VivraPresetUserDefined("glowmesh-generated-0000dead", "Gone", {PlatformColor::fromRgb(1, 0, 0)}).saveUserPreset();
    PresetManager::shared().reloadPresets();
    PreferenceKeys::preset.light.setValue(QStringLiteral("glowmesh-generated-0000dead"));
    {
        // Confirms the preset resolves while its file exists; the scope ends the model before the
        // file is deleted.
        ViewModel model(ColorScheme::light);
        ASSERT_EQ(model.homeDisplayColors().size(), 1u);
    }
    deleteUserPresetFile("glowmesh-generated-0000dead");
    // After deletion and reload, the stored name no longer matches any preset.
    PresetManager::shared().reloadPresets();

    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // forAppearance(true) picks the dark key, so each scheme's own key is made to dangle.
        PreferenceKeys::preset.forAppearance(scheme == ColorScheme::dark).setValue(QStringLiteral("glowmesh-generated-0000dead"));
        ViewModel model(scheme);
        EXPECT_TRUE(model.homeDisplayColors().empty());
        // With no colours, the accent falls back to the asset colour.
        EXPECT_EQ(model.homeAccentColor(), AccentColors::accentColor());
    }
}

TEST(ViewModelColors, ReloadFollowsTheStoredPresetNames)
{
    ViewModel model(ColorScheme::dark);
    int changes = 0;
    QObject::connect(&model, &ViewModel::homeDisplayColorsChanged, [&] { ++changes; });
    model.setHomePresetName("inkAndWash");
    // One homeDisplayColorsChanged in total is expected across the name change and the reload.
    model.reloadHomeDisplayColors();
    EXPECT_EQ(model.homeDisplayColors(), PresetManager::shared().lookupPreset("inkAndWash")->displayColors());
    EXPECT_EQ(changes, 1);

    // An unknown name gives empty lock colours rather than keeping the previous ones.
    model.setLockPresetName("no such preset");
    model.reloadLockDisplayColors();
    EXPECT_TRUE(model.lockDisplayColors().empty());
}

TEST(ViewModelColors, PanelColoursSwapWhileTheControlPanelIsHidden)
{
    ViewModel model(ColorScheme::light);
    const std::vector<PlatformColor> home{PlatformColor::fromRgb(1, 0, 0)};
    const std::vector<PlatformColor> lock{PlatformColor::fromRgb(0, 0, 1)};
    model.setHomeDisplayColors(home);
    model.setLockDisplayColors(lock);
    EXPECT_EQ(model.lockPanelColors(), lock);
    EXPECT_EQ(model.homePanelColors(), home);
    // Hiding the panel swaps the two: the lock panel shows home colours and the home panel shows
    // lock colours.
    model.setIsControlPanelVisible(false);
    EXPECT_EQ(model.lockPanelColors(), home);
    EXPECT_EQ(model.homePanelColors(), lock);
}

TEST(AccentColor, DarkAppearanceLiftsTheBrightestToTwentyFive)
{
    ViewModel model(ColorScheme::dark);
    // The brightest input is the L* 20 tint; being under 25, it is lifted to 25 with its hue kept.
    const PlatformColor accent = model.makeAccentColor({greyOfLightness(10), tintOfLightness(20, 30, -20)});
    EXPECT_NEAR(lStar(accent), 25.0, 1e-4);
    EXPECT_NEAR(hueOf(accent), hueOf(tintOfLightness(20, 30, -20)), 1e-4);
    EXPECT_FALSE(model.isLightAccent({greyOfLightness(90), greyOfLightness(95)})) << "never in the dark appearance";

    const PlatformColor bright = tintOfLightness(60, 10, 40);
    // The brightest input already sits at L* 60, above 25, so it is returned unchanged.
    EXPECT_EQ(model.makeAccentColor({greyOfLightness(30), bright}), bright);
}

TEST(AccentColor, LightAppearanceLowersTheDarkestToSeventyFive)
{
    ViewModel model(ColorScheme::light);
    const std::vector<PlatformColor> pale{greyOfLightness(90), tintOfLightness(80, -20, 30)};
    // The darkest input is the L* 80 tint; being above 75, it is lowered to 75 with its hue kept.
    const PlatformColor accent = model.makeAccentColor(pale);
    EXPECT_NEAR(lStar(accent), 75.0, 1e-4);
    EXPECT_NEAR(hueOf(accent), hueOf(pale[1]), 1e-4);
    // True here, where the darkest input lay above 75; false for mixed, whose darkest lies at 60.
    EXPECT_TRUE(model.isLightAccent(pale));

    const std::vector<PlatformColor> mixed{greyOfLightness(90), tintOfLightness(60, 20, 20)};
    // The darkest input at L* 60 is already below 75, so it is returned as is.
    EXPECT_EQ(model.makeAccentColor(mixed), mixed[1]);
    EXPECT_FALSE(model.isLightAccent(mixed));
}

TEST(AccentColor, EqualLightnessKeepsTheFirstAndEmptyGivesTheAsset)
{
    // Equal channels, so exactly equal L*; told apart by alpha.
    const PlatformColor first = PlatformColor::fromRgb(0.2, 0.4, 0.6, 1.0);
    const PlatformColor second = PlatformColor::fromRgb(0.2, 0.4, 0.6, 0.5);
    // On a tie both schemes keep the earlier colour.
    EXPECT_EQ(AccentColors::darkSchemeAccentColor({first, second}), first);
    EXPECT_EQ(AccentColors::lightSchemeAccentColor({first, second}), first);
    // An empty list gives the asset accent in either scheme.
    EXPECT_EQ(AccentColors::darkSchemeAccentColor({}), AccentColors::accentColor());
    EXPECT_EQ(AccentColors::lightSchemeAccentColor({}), AccentColors::accentColor());
    EXPECT_STREQ(AccentColors::kAccentColorName, "AccentColor");
}

namespace {

using platform::testing::ManualThrottleTimer;

// The window as the state sees it, with what the model asked of it.
class RecordingWindow final : public SnapshotWindow {
public:
    // Owned by the fixture, so it outlives the window and can be read after the model destroys it.
    struct State {
        bool shown = true;
        bool inputEnabled = true;
        int grabs = 0;
        bool destroyed = false;
    };

    explicit RecordingWindow(State& state)
        : m_state(state)
    {
    }
    // Lets a test see that the model released the window it owns.
    ~RecordingWindow() override { m_state.destroyed = true; }

    bool isShown() const override { return m_state.shown; }
    void setUserInteractionEnabled(bool enabled) override { m_state.inputEnabled = enabled; }
    // Counts each call through the shared state even though the method is const, and returns a
    // solid image whose size the saved photo must keep.
    QImage grab() const override
    {
        ++m_state.grabs;
        QImage image(kSize, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 200));
        return image;
    }

    static constexpr QSize kSize{120, 200};

private:
    State& m_state;
};

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears recorded haptics so each test counts from zero.
        NotificationFeedbackGenerator::clearRecords();
        // The model takes ownership of the window; the test keeps only the shared State.
        model->setSnapshotWindow(std::make_unique<RecordingWindow>(window));
    }

    // Waits for work left in the global thread pool so it does not outlive the test.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    // Ends the still wait: the picture is taken and saved.
    void endDelay()
    {
        // The delay must be pending with the model's interval before firing, and nothing may be
        // grabbed yet.
        ASSERT_TRUE(delay.armed);
        EXPECT_EQ(delay.interval, ViewModel::kSnapshotDelay);
        EXPECT_EQ(window.grabs, 0) << "not pictured before the window is still";
        // Firing the manual timer runs the grab synchronously, hence exactly one grab right after.
        ASSERT_TRUE(ManualThrottleTimer::fire(delay));
        EXPECT_EQ(window.grabs, 1);
    }

    bool finished()
    {
        // Polls for up to 10 s; false means the save never finished.
        return platform::testing::waitUntil([&] { return !model->isSavingSnapshot(); }, std::chrono::seconds(10));
    }

    RecordingWindow::State window;
    ManualThrottleTimer::State delay;
    // Declared after window and delay, so it is built after them and destroyed before them, and
    // its destructor can still write to both.
    std::unique_ptr<ViewModel> model = std::make_unique<ViewModel>(ColorScheme::dark, std::make_unique<ManualThrottleTimer>(delay));
};

QStringList savedPhotos()
{
    // Only PNG files in the photo folder count as saved photos.
    return QDir(platform::PhotoLibrary::folderPath()).entryList({"*.png"}, QDir::Files);
}

} // namespace

TEST_F(Snapshot, StillsTheWindowThenSavesAPhotoWithASuccessHaptic)
{
    EXPECT_EQ(ViewModel::kSnapshotDelay, std::chrono::seconds(1));
    model->saveSnapshot();
    EXPECT_TRUE(model->isSavingSnapshot());
    // The haptic is prepared once at the start so it is ready when the result is known.
    EXPECT_EQ(NotificationFeedbackGenerator::prepareCount(), 1);
    EXPECT_FALSE(window.inputEnabled) << "the window takes no input while it is still";

    model->saveSnapshot(); // a second one while the first runs does nothing
    EXPECT_EQ(NotificationFeedbackGenerator::prepareCount(), 1);
    // The ignored second request started no second delay.
    EXPECT_EQ(delay.starts, 1);

    endDelay();
    ASSERT_TRUE(finished());
    EXPECT_EQ(NotificationFeedbackGenerator::recordedNotifications(),
              std::vector{NotificationFeedbackGenerator::FeedbackType::success});
    const QStringList photos = savedPhotos();
    ASSERT_EQ(photos.size(), 1);
    const QImage photo(platform::PhotoLibrary::folderPath() + "/" + photos.first());
    EXPECT_EQ(photo.size(), RecordingWindow::kSize);
    EXPECT_TRUE(window.inputEnabled) << "input is back";
}

TEST_F(Snapshot, AFailedPhotoSaveGivesTheErrorHaptic)
{
    // A plain file at the folder's path makes the photo save fail.
    QFile blocker(platform::PhotoLibrary::folderPath()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    model->saveSnapshot();
    endDelay();
    ASSERT_TRUE(finished());
    EXPECT_EQ(NotificationFeedbackGenerator::recordedNotifications(),
              std::vector{NotificationFeedbackGenerator::FeedbackType::error});
    EXPECT_TRUE(window.inputEnabled);
}

// Below version 16 the snapshot also becomes the static wallpaper; here no home screen takes it.
TEST_F(Snapshot, AStaticWallpaperThatIsNotSetGivesTheErrorHapticAndThePhotoIsSavedAllTheSame)
{
    // System version 15.0 takes the static wallpaper path.
    platform::Device device;
    device.systemVersion = "15.0";
    platform::Device::setCurrent(device);

    model->saveSnapshot();
    endDelay();
    ASSERT_TRUE(finished());
    EXPECT_EQ(NotificationFeedbackGenerator::recordedNotifications(),
              std::vector{NotificationFeedbackGenerator::FeedbackType::error});
    // The photo is still saved even though the wallpaper step reported an error.
    EXPECT_EQ(savedPhotos().size(), 1);
}

TEST_F(Snapshot, NothingHappensWithoutAWindowOnScreen)
{
    // A window that is not shown is treated like no window at all.
    window.shown = false;
    model->saveSnapshot();
    EXPECT_FALSE(model->isSavingSnapshot());
    // With no window set, saveSnapshot returns at once as well.
    model->setSnapshotWindow(nullptr);
    model->saveSnapshot();
    EXPECT_FALSE(model->isSavingSnapshot());
    // Nothing is pending: every later step of a snapshot waits on the still delay.
    EXPECT_EQ(delay.starts, 0);
    EXPECT_TRUE(window.inputEnabled);
    EXPECT_EQ(NotificationFeedbackGenerator::prepareCount(), 0);
    EXPECT_TRUE(NotificationFeedbackGenerator::recordedNotifications().empty());
}

TEST_F(Snapshot, AModelGoneWhileTheWindowIsStillGivesItsInputBack)
{
    model->saveSnapshot();
    ASSERT_FALSE(window.inputEnabled);
    // Destroying the model mid-delay destroys the window it owns and disarms the timer, so no grab
    // can follow.
    model.reset();
    EXPECT_TRUE(window.destroyed);
    EXPECT_FALSE(delay.armed);
}
