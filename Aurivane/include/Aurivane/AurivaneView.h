#pragma once

#include <platform/HostPluginRegistry.h>
#include <platform/PlatformColor.h>

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

struct AnimatedGradientInputs;
class PresetManager;
class VivraView;
class VivraWallpaperSettings;

// The wallpaper: the stored presets and values of the current appearance, drawn by VivraView over
// black at the stored opacity. It follows VivraWallpaperSettings::shared(): a pause hands the
// renderer speed 0, the lock screen shows the lock-screen colours, and each preferences
// notification reads the stored values again. Main thread only.
class AurivaneView : public QWidget {
    Q_OBJECT
    // Read by name by a host that shows the view without linking it.
    Q_PROPERTY(QString homePreset READ homePresetName)
    Q_PROPERTY(QString lockPreset READ lockPresetName)

public:
    using ColorList = std::vector<platform::PlatformColor>;
    enum class ColorScheme { light, dark };

    // The first colour lists come from the host's appearance at creation: light selects the light
    // keys, anything else (unspecified included) the dark keys.
    explicit AurivaneView(QWidget* parent = nullptr);
    ~AurivaneView() override;

    // The environment's colour scheme. A change reads the stored values of the new scheme.
    ColorScheme colorScheme() const { return m_colorScheme; }
    void setColorScheme(ColorScheme scheme);
    // The environment's scheme for a host appearance: dark only when the host says dark.
    static ColorScheme colorSchemeOf(platform::Appearance appearance);

    // The preset names last read from the preferences, whether or not a preset of the name exists.
    const QString& homePresetName() const { return m_homePresetName; }
    const QString& lockPresetName() const { return m_lockPresetName; }

    // The view state, as handed to the renderer.
    const ColorList& lockColors() const { return m_lockColors; }
    const ColorList& homeColors() const { return m_homeColors; }
    ColorList currentColors() const;
    double speed() const { return m_speed; }
    double realSpeed() const { return m_realSpeed; }
    double bias() const { return m_bias; }
    double noise() const { return m_noise; }
    double transitionSpeed() const { return m_transitionSpeed; }
    double opacity() const { return m_opacity; }
    int frameLimit() const { return m_frameLimit; }
    double renderScale() const { return m_renderScale; }
    VivraView* vivraView() const { return m_vivraView; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reloadFromDefaults(std::optional<ColorScheme> scheme = std::nullopt);
    void readPresets(bool dark);
    void applyPauseState(std::optional<bool> paused = std::nullopt, bool shuffle = false);
    ColorList colorsOfPreset(const QString& name) const;
    // What the renderer is handed, and where writes to it land.
    AnimatedGradientInputs gradientInputs() const;
    void setGradientInputs(const AnimatedGradientInputs& inputs);
    void render();

    PresetManager& m_presetManager;
    VivraWallpaperSettings& m_settings;
    ColorScheme m_colorScheme;

    QString m_lockPresetName;
    QString m_homePresetName;
    ColorList m_lockColors;
    ColorList m_homeColors;
    double m_speed = 1.0;
    double m_bias = 0.005;
    double m_noise = 0;
    double m_transitionSpeed = 10;
    double m_opacity = 1.0;
    int m_frameLimit = 60;
    double m_renderScale = 1.0;
    double m_realSpeed = 1.0;

    // The values the change handlers last saw: they act only on a real change.
    bool m_seenIsPaused;
    std::int64_t m_seenShouldReloadDefaults;

    VivraView* m_vivraView; // child
};
