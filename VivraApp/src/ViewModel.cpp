/*
 * Backs the settings screen for one colour scheme, light or dark. Each stored setting reads and
 * writes that scheme's preference key and emits a changed signal after every write. The model
 * remembers the home and lock preset names it last saw and their display colours. A cross-process
 * reload notification and the preset library's change signal both compare against that state and
 * reload colours only where something differs. A snapshot runs in stages: saveSnapshot blocks
 * input and starts the timer, takeSnapshot grabs the window and sets the wallpaper on a global
 * queue, and the photo save on the main queue ends in imageDidFinishSaving, which gives feedback
 * and restores input.
 */
#include "VivraApp/ViewModel.h"

#include "VivraApp/AccentColors.h"

#include "platform/GlobalQueue.h"
#include "platform/MainQueue.h"
#include "platform/Notify.h"
#include "platform/PhotoLibrary.h"

#include "shared/ARVUserDefaults.h"
#include "shared/ARVUtils.h"
#include "shared/ColorMaths.h"
#include "shared/PreferenceKeys.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QPointer>

namespace {

// Threshold on ColorMaths::lightness of the light-scheme accent. A lightness of 0.8 makes
// isLightAccent true; 0.6 makes it false.
constexpr double kLightAccentMinimumLightness = 0.75;
// Style values handed to ARVUtils::setWallpaperImage. Which one is sent depends only on
// m_colorScheme.
constexpr long long kInterfaceStyleLight = 1;
constexpr long long kInterfaceStyleDark = 2;

// Gives a preset's display colours, or an empty list when the library has no preset of that name.
// An unknown or deleted name therefore shows no colours rather than failing.
ViewModel::ColorList displayColorsOf(const QString& presetName)
{
    const std::shared_ptr<const Preset> preset = PresetManager::shared().lookupPreset(presetName);
    return preset ? preset->displayColors() : ViewModel::ColorList{};
}

} // namespace

// Delegates to the second constructor with an event-loop throttle timer. That constructor accepts
// any ThrottleTimer, so the snapshot delay can be driven by another timer.
ViewModel::ViewModel(ColorScheme colorScheme, QObject* parent)
    : ViewModel(colorScheme, std::make_unique<platform::EventLoopThrottleTimer>(), parent)
{
}

// Each per-scheme key is chosen by forAppearance with true for the dark scheme, so a light and a
// dark model in one process use separate keys. Settings used straight from PreferenceKeys are
// shared by both models.
ViewModel::ViewModel(ColorScheme colorScheme, std::unique_ptr<platform::ThrottleTimer> snapshotTimer, QObject* parent)
    : QObject(parent)
    , m_id(QUuid::createUuid())
    , m_colorScheme(colorScheme)
    , m_homePresetNameSetting(PreferenceKeys::preset.forAppearance(colorScheme == ColorScheme::dark))
    , m_lockPresetNameSetting(PreferenceKeys::lockPreset.forAppearance(colorScheme == ColorScheme::dark))
    , m_speedSetting(PreferenceKeys::speed.forAppearance(colorScheme == ColorScheme::dark))
    , m_biasSetting(PreferenceKeys::bias.forAppearance(colorScheme == ColorScheme::dark))
    , m_noiseSetting(PreferenceKeys::noise.forAppearance(colorScheme == ColorScheme::dark))
    , m_durationSetting(PreferenceKeys::duration.forAppearance(colorScheme == ColorScheme::dark))
    , m_opacitySetting(PreferenceKeys::opacity.forAppearance(colorScheme == ColorScheme::dark))
    , m_frameLimitSetting(PreferenceKeys::frameLimit.forAppearance(colorScheme == ColorScheme::dark))
    , m_renderScaleSetting(PreferenceKeys::renderScale.forAppearance(colorScheme == ColorScheme::dark))
    , m_snapshotTimer(std::move(snapshotTimer))
{
    // This process's library registers for preset reloads before anything of it is read or posted.
    PresetManager& library = PresetManager::shared();
    // Records the stored names as they are now, so storedPresetNamesMayHaveChanged has something
    // to compare with. After this, colours are loaded only when a name or the library changes.
    m_knownHomePresetName = homePresetName();
    m_knownLockPresetName = lockPresetName();
    m_homeDisplayColors = displayColorsOf(m_knownHomePresetName);
    m_lockDisplayColors = displayColorsOf(m_knownLockPresetName);
    // The display mode is taken once here; later writes through setDisplayModeValue do not update
    // it.
    m_initialDisplayMode = DisplayMode::fromStoredValue(displayModeValue());

    // The notification callback only calls into the model while it is alive; once it is destroyed,
    // a late delivery does nothing.
    QPointer<ViewModel> weakSelf(this);
    m_prefsNotifyToken = platform::notify_register_dispatch(ARVUserDefaults::kReloadPrefsNotification, platform::NotifyQueue::main(),
                                                            [weakSelf](int) {
                                                                if (weakSelf)
                                                                    weakSelf->storedPresetNamesMayHaveChanged();
                                                            });
    // Passing this as the context ends the connection when the model is destroyed.
    connect(&library, &PresetManager::allPresetNamesChanged, this, &ViewModel::presetLibraryChanged);
}

ViewModel::~ViewModel()
{
    // Stops both callback sources before members go away, so neither a reload nor a pending
    // takeSnapshot runs on a dead object.
    platform::notify_cancel(m_prefsNotifyToken);
    m_snapshotTimer->stop();
    // A window stilled by a snapshot in flight gets its input back.
    m_snapshotWindow.reset();
}

void ViewModel::setSnapshotWindow(std::unique_ptr<SnapshotWindow> window)
{
    // Takes ownership and drops any previous window. Without a window, saveSnapshot does nothing.
    m_snapshotWindow = std::move(window);
}

void ViewModel::setHomeDisplayColors(const ColorList& colors)
{
    // Emits even when the list is the same. presetLibraryChanged compares first to avoid a
    // needless cross-fade.
    m_homeDisplayColors = colors;
    emit homeDisplayColorsChanged();
}

void ViewModel::setLockDisplayColors(const ColorList& colors)
{
    m_lockDisplayColors = colors;
    emit lockDisplayColorsChanged();
}

void ViewModel::setIsControlPanelVisible(bool value)
{
    m_isControlPanelVisible = value;
    emit isControlPanelVisibleChanged(value);
}

void ViewModel::setIsSavingSnapshot(bool value)
{
    m_isSavingSnapshot = value;
    emit isSavingSnapshotChanged(value);
}

// Each stored setting reads its key of the shared table and announces its writes.
#define VIVRA_STORED_SETTING(Type, ArgType, name, Name, setting) \
    Type ViewModel::name() const                                 \
    {                                                            \
        return setting.value();                                  \
    }                                                            \
    void ViewModel::set##Name(ArgType value)                     \
    {                                                            \
        setting.setValue(value);                                 \
        emit name##Changed();                                    \
    }

// isEnabled, displayModeValue and the two flags after it use the shared keys directly, so they are
// not split by colour scheme.
VIVRA_STORED_SETTING(bool, bool, isEnabled, IsEnabled, PreferenceKeys::isEnabled)
VIVRA_STORED_SETTING(double, double, speed, Speed, m_speedSetting)
VIVRA_STORED_SETTING(double, double, bias, Bias, m_biasSetting)
VIVRA_STORED_SETTING(double, double, noise, Noise, m_noiseSetting)
VIVRA_STORED_SETTING(double, double, duration, Duration, m_durationSetting)
VIVRA_STORED_SETTING(double, double, opacity, Opacity, m_opacitySetting)
VIVRA_STORED_SETTING(int, int, frameLimit, FrameLimit, m_frameLimitSetting)
VIVRA_STORED_SETTING(double, double, renderScale, RenderScale, m_renderScaleSetting)
VIVRA_STORED_SETTING(double, double, displayModeValue, DisplayModeValue, PreferenceKeys::displayMode)
VIVRA_STORED_SETTING(bool, bool, isCarPlayEnabled, IsCarPlayEnabled, PreferenceKeys::isCarPlayEnabled)
VIVRA_STORED_SETTING(bool, bool, isLowPowerModeAllowed, IsLowPowerModeAllowed, PreferenceKeys::isLowPowerModeAllowed)

#undef VIVRA_STORED_SETTING

QString ViewModel::homePresetName() const
{
    return m_homePresetNameSetting.value();
}

QString ViewModel::lockPresetName() const
{
    return m_lockPresetNameSetting.value();
}

void ViewModel::setHomePresetName(const QString& value)
{
    m_homePresetNameSetting.setValue(value);
    // Updating the known name here means the reload notification caused by this write is not
    // mistaken for a change from another process.
    m_knownHomePresetName = value;
    emit homePresetNameChanged();
}

void ViewModel::setLockPresetName(const QString& value)
{
    m_lockPresetNameSetting.setValue(value);
    m_knownLockPresetName = value;
    emit lockPresetNameChanged();
}

void ViewModel::storedPresetNamesMayHaveChanged()
{
    // Another process (a shortcut action, a link) chose a preset: the window shows it at once.
    const QString home = homePresetName();
    if (home != m_knownHomePresetName) {
        m_knownHomePresetName = home;
        emit homePresetNameChanged();
        // The name signal goes first, then the colour reload emits its own signal. Listeners
        // therefore see the new name before its colours.
        reloadHomeDisplayColors();
    }
    const QString lock = lockPresetName();
    if (lock != m_knownLockPresetName) {
        m_knownLockPresetName = lock;
        emit lockPresetNameChanged();
        reloadLockDisplayColors();
    }
}

void ViewModel::presetLibraryChanged()
{
    // A user-defined preset in use may have new colours, or may be gone. Built-in presets do not
    // change with the library (and some give new display colours on every call), and an
    // unchanged list is left alone, so that nothing cross-fades for nothing.
    const auto libraryColors = [](const QString& name) -> std::optional<ColorList> {
        const std::shared_ptr<const Preset> preset = PresetManager::shared().lookupPreset(name);
        // A built-in preset gives nullopt and is skipped. A missing preset gives an empty list,
        // which clears colours that were not empty.
        if (preset && !dynamic_cast<const VivraPresetUserDefined*>(preset.get()))
            return std::nullopt;
        return preset ? preset->displayColors() : ColorList{};
    };
    // Example: the home preset is user-defined and its file is removed. lookupPreset finds
    // nothing, the empty list differs from the current colours, and they are cleared.
    if (const auto home = libraryColors(homePresetName()); home && *home != m_homeDisplayColors)
        setHomeDisplayColors(*home);
    if (const auto lock = libraryColors(lockPresetName()); lock && *lock != m_lockDisplayColors)
        setLockDisplayColors(*lock);
}

void ViewModel::reloadHomeDisplayColors()
{
    setHomeDisplayColors(displayColorsOf(homePresetName()));
}

void ViewModel::reloadLockDisplayColors()
{
    setLockDisplayColors(displayColorsOf(lockPresetName()));
}

platform::PlatformColor ViewModel::makeAccentColor(const ColorList& colors) const
{
    // Each scheme has its own accent rule; only the scheme decides which one is used.
    return m_colorScheme == ColorScheme::dark ? AccentColors::darkSchemeAccentColor(colors)
                                              : AccentColors::lightSchemeAccentColor(colors);
}

bool ViewModel::isLightAccent(const ColorList& colors) const
{
    // Always false for the dark scheme. For light, it compares the light-scheme accent against the
    // threshold.
    return m_colorScheme == ColorScheme::light
        && ColorMaths::lightness(AccentColors::lightSchemeAccentColor(colors)) >= kLightAccentMinimumLightness;
}

void ViewModel::saveSnapshot()
{
    // Allows one snapshot at a time, and only while a window exists and is shown.
    if (m_isSavingSnapshot || !m_snapshotWindow || !m_snapshotWindow->isShown())
        return;
    // The feedback generator is prepared now, so the haptic after the save is ready when it is
    // needed.
    m_feedbackGenerator.prepare();
    m_snapshotWindow->setUserInteractionEnabled(false);
    // The saving flag and disabled input hold until imageDidFinishSaving resets them.
    setIsSavingSnapshot(true);
    // The background shows the gradient standing still and the panel hides before the picture.
    m_snapshotTimer->start(kSnapshotDelay, [this] { takeSnapshot(); });
}

void ViewModel::takeSnapshot()
{
    // The window may have been replaced or removed while the timer ran; in that case an empty
    // image goes on.
    const QImage image = m_snapshotWindow ? m_snapshotWindow->grab() : QImage();
    const long long style = m_colorScheme == ColorScheme::light ? kInterfaceStyleLight : kInterfaceStyleDark;
    // Looked at on the main thread only, where this model dies.
    QPointer<ViewModel> self(this);
    // The static wallpaper waits for the home screen, so it never holds up the main thread.
    platform::globalAsync([image, style, self] {
        QString wallpaperError;
        const bool wallpaperSet = ARVUtils::setWallpaperImage(image, style, &wallpaperError);
        // Returns to the main thread for the photo save. If the model is gone by then, nothing
        // more happens.
        platform::mainAsync([image, self, wallpaperSet, wallpaperError] {
            if (!self)
                return;
            // The photo is saved all the same; the haptic tells of either failure.
            platform::PhotoLibrary::saveImage(image, self, [image, self, wallpaperSet, wallpaperError](const std::optional<QString>& error) {
                // A photo-save error takes precedence. If the photo saved but the wallpaper did
                // not, the wallpaper's error is reported instead. Only when both succeed is there
                // no error.
                if (error || wallpaperSet)
                    self->imageDidFinishSaving(image, error);
                else
                    self->imageDidFinishSaving(image, QStringLiteral("the static wallpaper was not set: %1").arg(wallpaperError));
            });
        });
    });
}

void ViewModel::imageDidFinishSaving(const QImage&, const std::optional<QString>& error)
{
    // Ends the cycle begun by saveSnapshot. Every outcome, success or error, clears the flag and
    // gives input back.
    if (error)
        qWarning("Could not save the snapshot: %s", qUtf8Printable(*error));
    m_feedbackGenerator.notificationOccurred(error ? platform::NotificationFeedbackGenerator::FeedbackType::error
                                                   : platform::NotificationFeedbackGenerator::FeedbackType::success);
    setIsSavingSnapshot(false);
    if (m_snapshotWindow)
        m_snapshotWindow->setUserInteractionEnabled(true);
}
