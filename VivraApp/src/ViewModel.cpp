#include "VivraApp/ViewModel.h"

#include "VivraApp/AccentColors.h"

#include "platform/GlobalQueue.h"
#include "platform/MainQueue.h"
#include "platform/PhotoLibrary.h"

#include "shared/ARVUtils.h"
#include "shared/ColorMaths.h"
#include "shared/PreferenceKeys.h"
#include "shared/PresetManager.h"

#include <QPointer>

namespace {

constexpr double kLightAccentMinimumLightness = 0.75;
constexpr long long kInterfaceStyleLight = 1;
constexpr long long kInterfaceStyleDark = 2;

ViewModel::ColorList displayColorsOf(const QString& presetName)
{
    const std::shared_ptr<const Preset> preset = PresetManager::shared().lookupPreset(presetName);
    return preset ? preset->displayColors() : ViewModel::ColorList{};
}

} // namespace

ViewModel::ViewModel(ColorScheme colorScheme, QObject* parent)
    : ViewModel(colorScheme, std::make_unique<platform::EventLoopThrottleTimer>(), parent)
{
}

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
    PresetManager::shared();
    m_homeDisplayColors = displayColorsOf(homePresetName());
    m_lockDisplayColors = displayColorsOf(lockPresetName());
    m_initialDisplayMode = DisplayMode::fromStoredValue(displayModeValue());
}

ViewModel::~ViewModel()
{
    m_snapshotTimer->stop();
    // A window stilled by a snapshot in flight gets its input back.
    m_snapshotWindow.reset();
}

void ViewModel::setSnapshotWindow(std::unique_ptr<SnapshotWindow> window)
{
    m_snapshotWindow = std::move(window);
}

void ViewModel::setHomeDisplayColors(const ColorList& colors)
{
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

VIVRA_STORED_SETTING(bool, bool, isEnabled, IsEnabled, PreferenceKeys::isEnabled)
VIVRA_STORED_SETTING(QString, const QString&, homePresetName, HomePresetName, m_homePresetNameSetting)
VIVRA_STORED_SETTING(QString, const QString&, lockPresetName, LockPresetName, m_lockPresetNameSetting)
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
    return m_colorScheme == ColorScheme::dark ? AccentColors::darkSchemeAccentColor(colors)
                                              : AccentColors::lightSchemeAccentColor(colors);
}

bool ViewModel::isLightAccent(const ColorList& colors) const
{
    return m_colorScheme == ColorScheme::light
        && ColorMaths::lightness(AccentColors::lightSchemeAccentColor(colors)) >= kLightAccentMinimumLightness;
}

void ViewModel::saveSnapshot()
{
    if (m_isSavingSnapshot || !m_snapshotWindow || !m_snapshotWindow->isShown())
        return;
    m_feedbackGenerator.prepare();
    m_snapshotWindow->setUserInteractionEnabled(false);
    setIsSavingSnapshot(true);
    // The background shows the gradient standing still and the panel hides before the picture.
    m_snapshotTimer->start(kSnapshotDelay, [this] { takeSnapshot(); });
}

void ViewModel::takeSnapshot()
{
    const QImage image = m_snapshotWindow ? m_snapshotWindow->grab() : QImage();
    const long long style = m_colorScheme == ColorScheme::light ? kInterfaceStyleLight : kInterfaceStyleDark;
    // Looked at on the main thread only, where this model dies.
    QPointer<ViewModel> self(this);
    // The static wallpaper waits for the home screen, so it never holds up the main thread.
    platform::globalAsync([image, style, self] {
        ARVUtils::setWallpaperImage(image, style);
        platform::mainAsync([image, self] {
            if (!self)
                return;
            platform::PhotoLibrary::saveImage(image, self, [image, self](const std::optional<QString>& error) {
                self->imageDidFinishSaving(image, error);
            });
        });
    });
}

void ViewModel::imageDidFinishSaving(const QImage&, const std::optional<QString>& error)
{
    if (error)
        qWarning("Could not save the snapshot to the photo library: %s", qUtf8Printable(*error));
    m_feedbackGenerator.notificationOccurred(error ? platform::NotificationFeedbackGenerator::FeedbackType::error
                                                   : platform::NotificationFeedbackGenerator::FeedbackType::success);
    setIsSavingSnapshot(false);
    if (m_snapshotWindow)
        m_snapshotWindow->setUserInteractionEnabled(true);
}
