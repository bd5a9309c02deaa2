/*
 * Keeps the stored presets and tuning values of the current colour scheme as the state that a
 * VivraView child reads and writes through a binding, and paints black beneath it. Signals from
 * the shared settings drive it: a pause change sets the speed handed on to 0 or back, and a new
 * reload count rereads everything. A lock-screen change only refreshes, because the colours are
 * chosen at each read. render applies the stored opacity to the child before asking it to refresh.
 */
#include "Aurivane/AurivaneView.h"

#include "Aurivane/VivraWallpaperSettings.h"

#include "Glowmesh/AnimatedGradientInputs.h"
#include "Glowmesh/VivraView.h"
#include "shared/PreferenceKeys.h"
#include "shared/PresetManager.h"

#include <platform/Random.h>

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <algorithm>

namespace {

// Below this the stored speed counts as standing still, and a transition as none.
constexpr double kStillThreshold = 0.001;

} // namespace

AurivaneView::AurivaneView(QWidget* parent)
    : QWidget(parent)
    , m_presetManager(PresetManager::shared())
    , m_settings(VivraWallpaperSettings::shared())
    , m_colorScheme(colorSchemeOf(platform::HostPluginRegistry::instance().appearance()))
    , m_seenIsPaused(m_settings.isPaused())
    , m_seenShouldReloadDefaults(m_settings.shouldReloadDefaults())
{
    // Every paint fills the whole rect with black, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The style at creation decides the first lists; an unspecified style reads the dark keys.
    const bool light = platform::HostPluginRegistry::instance().appearance() == platform::Appearance::light;
    // Only the preset lists are read here. Speed, bias and the other values keep their member
    // defaults until showEvent calls reloadFromDefaults.
    readPresets(!light);

    // The getter builds the inputs from the current members at each read, and writes go to
    // setGradientInputs.
    m_vivraView = new VivraView(platform::Binding<AnimatedGradientInputs>([this] { return gradientInputs(); },
                                                                          [this](const AnimatedGradientInputs& inputs) {
                                                                              setGradientInputs(inputs);
                                                                          }),
                                this);

    connect(&m_settings, &VivraWallpaperSettings::isPausedChanged, this, [this](bool isPaused) {
        // The settings announce every assignment, so only a value that differs from the last one
        // seen changes the speed and may shuffle. A repeated value still refreshes.
        if (isPaused != m_seenIsPaused) {
            m_seenIsPaused = isPaused;
            applyPauseState(isPaused, true);
        }
        render();
    });
    connect(&m_settings, &VivraWallpaperSettings::shouldReloadDefaultsChanged, this, [this](std::int64_t count) {
        // A new count follows a preferences notification: every stored value of the current scheme
        // is read again, then the speed is recomputed from the settings' pause state.
        if (count != m_seenShouldReloadDefaults) {
            m_seenShouldReloadDefaults = count;
            reloadFromDefaults();
            applyPauseState();
        }
        render();
    });
    // The colour binding reads isInLockScreen, so every announcement re-evaluates the view.
    connect(&m_settings, &VivraWallpaperSettings::isInLockScreenChanged, this, [this] { render(); });
}

AurivaneView::~AurivaneView() = default;

AurivaneView::ColorScheme AurivaneView::colorSchemeOf(platform::Appearance appearance)
{
    // Anything but dark, unspecified included, gives light here. The constructor's first preset
    // read treats unspecified as dark.
    return appearance == platform::Appearance::dark ? ColorScheme::dark : ColorScheme::light;
}

void AurivaneView::setColorScheme(ColorScheme scheme)
{
    // The same scheme rereads nothing, so a repeated appearance notification costs nothing.
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    reloadFromDefaults(scheme);
    applyPauseState();
    render();
}

AurivaneView::ColorList AurivaneView::currentColors() const
{
    // The choice is made at each call, so a lock-screen change needs only a refresh.
    return m_settings.isInLockScreen() ? m_lockColors : m_homeColors;
}

AnimatedGradientInputs AurivaneView::gradientInputs() const
{
    // pauseRender stays false; a pause reaches the renderer as speed 0 through m_realSpeed.
    return {.colors = currentColors(),
            .speed = m_realSpeed,
            .bias = m_bias,
            .noise = m_noise,
            .transitionSpeed = m_transitionSpeed,
            .frameLimit = m_frameLimit,
            .renderScale = m_renderScale,
            .pauseRender = false,
            .repeats = true};
}

void AurivaneView::setGradientInputs(const AnimatedGradientInputs& inputs)
{
    // The colours follow the presets and the lock screen, the pause follows the settings: writes
    // reach only the values handed on as they are.
    m_realSpeed = inputs.speed;
    m_bias = inputs.bias;
    m_noise = inputs.noise;
    m_transitionSpeed = inputs.transitionSpeed;
    m_frameLimit = inputs.frameLimit;
    m_renderScale = inputs.renderScale;
}

AurivaneView::ColorList AurivaneView::colorsOfPreset(const QString& name) const
{
    const auto preset = m_presetManager.lookupPreset(name);
    // A name with no preset gives an empty list, while readPresets still keeps the name itself.
    return preset ? preset->displayColors() : ColorList{};
}

void AurivaneView::reloadFromDefaults(std::optional<ColorScheme> scheme)
{
    // Any scheme other than light reads the dark keys. A scheme passed in wins over the member.
    const bool dark = scheme.value_or(m_colorScheme) != ColorScheme::light;
    readPresets(dark);
    m_speed = PreferenceKeys::speed.forAppearance(dark).value();
    m_bias = PreferenceKeys::bias.forAppearance(dark).value();
    m_noise = PreferenceKeys::noise.forAppearance(dark).value();
    m_transitionSpeed = PreferenceKeys::duration.forAppearance(dark).value();
    m_opacity = PreferenceKeys::opacity.forAppearance(dark).value();
    m_frameLimit = PreferenceKeys::frameLimit.forAppearance(dark).value();
    m_renderScale = PreferenceKeys::renderScale.forAppearance(dark).value();
}

void AurivaneView::readPresets(bool dark)
{
    m_homePresetName = PreferenceKeys::preset.forAppearance(dark).value();
    m_lockPresetName = PreferenceKeys::lockPreset.forAppearance(dark).value();
    m_homeColors = colorsOfPreset(m_homePresetName);
    m_lockColors = colorsOfPreset(m_lockPresetName);
}

void AurivaneView::applyPauseState(std::optional<bool> paused, bool shuffle)
{
    const bool isPaused = paused.value_or(m_settings.isPaused());
    // For example, a stored speed of 0.5 gives 0.5 while running and 0 while paused. m_speed stays
    // 0.5, so a resume restores it.
    m_realSpeed = isPaused ? 0.0 : m_speed;
    // A gradient that does not move shows a new arrangement of its colours at every pause and
    // resume instead.
    if (shuffle && m_speed < kStillThreshold && m_transitionSpeed > kStillThreshold) {
        // For example, speed 0 with transition speed 10 shuffles both lists, while speed 0.5 or
        // transition speed 0 leaves them in order. Only the pause handler asks for a shuffle.
        platform::RandomSource random;
        std::shuffle(m_homeColors.begin(), m_homeColors.end(), random);
        std::shuffle(m_lockColors.begin(), m_lockColors.end(), random);
    }
}

void AurivaneView::render()
{
    // Opacity over black; an effect costs an extra pass per frame, so only below full strength.
    const double opacity = std::clamp(m_opacity, 0.0, 1.0);
    // For example, a stored 1.4 clamps to 1.0 and removes any effect, while 0.6 reuses or creates
    // the effect and sets it to 0.6.
    if (opacity < 1.0) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_vivraView->graphicsEffect());
        if (!effect) {
            // Qt's setGraphicsEffect takes ownership and deletes the effect when it is replaced or
            // set to nullptr.
            effect = new QGraphicsOpacityEffect(m_vivraView);
            m_vivraView->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    } else if (m_vivraView->graphicsEffect()) {
        m_vivraView->setGraphicsEffect(nullptr);
    }
    // Every path through the signal handlers, the scheme change and showEvent ends here.
    m_vivraView->refresh();
}

void AurivaneView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing rereads the preferences, so values changed while the view was hidden apply, and it
    // fills in the values the constructor left at their defaults.
    reloadFromDefaults();
    applyPauseState();
    render();
}

void AurivaneView::paintEvent(QPaintEvent*)
{
    // Black lies under the child, and the opacity effect lets it show through.
    QPainter(this).fillRect(rect(), Qt::black);
}

void AurivaneView::resizeEvent(QResizeEvent*)
{
    m_vivraView->setGeometry(rect());
}
