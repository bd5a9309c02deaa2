#pragma once

#include "shared/DisplayMode.h"

#include "VivraApp/SnapshotWindow.h"

#include "platform/NotificationFeedbackGenerator.h"
#include "platform/PlatformColor.h"
#include "platform/Throttle.h"

#include "shared/Setting.h"

#include <QImage>
#include <QObject>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// The settings application's state for one appearance: every setting bound to that appearance's
// key, the colours of the chosen presets with their accent colours, whether the control panel
// shows, and the snapshot that becomes a static wallpaper and a photo. A new appearance gets a new
// ViewModel. Preset names stored by another process, and a preset library changed by one, reach
// the display colours through the preferences and presets notifications. Main thread only.
class ViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isControlPanelVisible READ isControlPanelVisible WRITE setIsControlPanelVisible NOTIFY isControlPanelVisibleChanged)
    Q_PROPERTY(bool isSavingSnapshot READ isSavingSnapshot WRITE setIsSavingSnapshot NOTIFY isSavingSnapshotChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(QString homePresetName READ homePresetName WRITE setHomePresetName NOTIFY homePresetNameChanged)
    Q_PROPERTY(QString lockPresetName READ lockPresetName WRITE setLockPresetName NOTIFY lockPresetNameChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(double bias READ bias WRITE setBias NOTIFY biasChanged)
    Q_PROPERTY(double noise READ noise WRITE setNoise NOTIFY noiseChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(int frameLimit READ frameLimit WRITE setFrameLimit NOTIFY frameLimitChanged)
    Q_PROPERTY(double renderScale READ renderScale WRITE setRenderScale NOTIFY renderScaleChanged)
    Q_PROPERTY(double displayModeValue READ displayModeValue WRITE setDisplayModeValue NOTIFY displayModeValueChanged)
    Q_PROPERTY(bool isCarPlayEnabled READ isCarPlayEnabled WRITE setIsCarPlayEnabled NOTIFY isCarPlayEnabledChanged)
    Q_PROPERTY(bool isLowPowerModeAllowed READ isLowPowerModeAllowed WRITE setIsLowPowerModeAllowed NOTIFY isLowPowerModeAllowedChanged)

public:
    enum class ColorScheme { light, dark };
    using ColorList = std::vector<platform::PlatformColor>;

    // How long the window is left still before the snapshot is taken.
    static constexpr std::chrono::milliseconds kSnapshotDelay{1000};

    explicit ViewModel(ColorScheme colorScheme, QObject* parent = nullptr);
    // snapshotTimer is the one-shot timer of the snapshot's delay (tests hand in one they end).
    ViewModel(ColorScheme colorScheme, std::unique_ptr<platform::ThrottleTimer> snapshotTimer, QObject* parent = nullptr);
    ~ViewModel() override;

    const QUuid& id() const { return m_id; }
    ColorScheme colorScheme() const { return m_colorScheme; }

    const ColorList& homeDisplayColors() const { return m_homeDisplayColors; }
    const ColorList& lockDisplayColors() const { return m_lockDisplayColors; }
    void setHomeDisplayColors(const ColorList& colors);
    void setLockDisplayColors(const ColorList& colors);
    bool isControlPanelVisible() const { return m_isControlPanelVisible; }
    void setIsControlPanelVisible(bool value);
    bool isSavingSnapshot() const { return m_isSavingSnapshot; }
    void setIsSavingSnapshot(bool value);

    // Stored settings: read from the shared store on every call, so other writers are seen.
    bool isEnabled() const;
    QString homePresetName() const;
    QString lockPresetName() const;
    double speed() const;
    double bias() const;
    double noise() const;
    double duration() const;
    double opacity() const;
    int frameLimit() const;
    double renderScale() const;
    double displayModeValue() const;
    bool isCarPlayEnabled() const;
    bool isLowPowerModeAllowed() const;
    void setIsEnabled(bool value);
    void setHomePresetName(const QString& value);
    void setLockPresetName(const QString& value);
    void setSpeed(double value);
    void setBias(double value);
    void setNoise(double value);
    void setDuration(double value);
    void setOpacity(double value);
    void setFrameLimit(int value);
    void setRenderScale(double value);
    void setDisplayModeValue(double value);
    void setIsCarPlayEnabled(bool value);
    void setIsLowPowerModeAllowed(bool value);

    // The display mode the application was opened with.
    DisplayMode initialDisplayMode() const { return m_initialDisplayMode; }

    // The window the snapshot pictures, handed in by the interface; nullptr before.
    const SnapshotWindow* snapshotWindow() const { return m_snapshotWindow.get(); }
    void setSnapshotWindow(std::unique_ptr<SnapshotWindow> window);

    void reloadHomeDisplayColors();
    void reloadLockDisplayColors();

    platform::PlatformColor homeAccentColor() const { return makeAccentColor(m_homeDisplayColors); }
    platform::PlatformColor lockAccentColor() const { return makeAccentColor(m_lockDisplayColors); }
    platform::PlatformColor makeAccentColor(const ColorList& colors) const;
    // True only in the light appearance, when the accent of colors has L* of at least 75.
    bool isLightAccent(const ColorList& colors) const;

    // What the background shows: the lock-screen colours while the panel shows, the home-screen
    // colours while it is hidden; homePanelColors the reverse.
    const ColorList& lockPanelColors() const { return m_isControlPanelVisible ? m_lockDisplayColors : m_homeDisplayColors; }
    const ColorList& homePanelColors() const { return m_isControlPanelVisible ? m_homeDisplayColors : m_lockDisplayColors; }

    // Stills the window, then after kSnapshotDelay grabs it, sets it as the static wallpaper of
    // this appearance (off the main thread) and saves it as a photo; ends with a success or error
    // haptic. Does nothing while a snapshot runs, or without a snapshot window on screen.
    void saveSnapshot();

    // The completion of the photo save: the finish step of the snapshot.
    void imageDidFinishSaving(const QImage& image, const std::optional<QString>& error);

signals:
    void homeDisplayColorsChanged();
    void lockDisplayColorsChanged();
    void isControlPanelVisibleChanged(bool value);
    void isSavingSnapshotChanged(bool value);
    void isEnabledChanged();
    void homePresetNameChanged();
    void lockPresetNameChanged();
    void speedChanged();
    void biasChanged();
    void noiseChanged();
    void durationChanged();
    void opacityChanged();
    void frameLimitChanged();
    void renderScaleChanged();
    void displayModeValueChanged();
    void isCarPlayEnabledChanged();
    void isLowPowerModeAllowedChanged();

private:
    void storedPresetNamesMayHaveChanged();
    void presetLibraryChanged();
    void takeSnapshot();

    const QUuid m_id;
    const ColorScheme m_colorScheme;
    ColorList m_homeDisplayColors;
    ColorList m_lockDisplayColors;
    bool m_isControlPanelVisible = true;
    bool m_isSavingSnapshot = false;

    // The keys of this appearance, from the shared key table.
    const Setting<QString>& m_homePresetNameSetting;
    const Setting<QString>& m_lockPresetNameSetting;
    const Setting<double>& m_speedSetting;
    const Setting<double>& m_biasSetting;
    const Setting<double>& m_noiseSetting;
    const Setting<double>& m_durationSetting;
    const Setting<double>& m_opacitySetting;
    const Setting<int>& m_frameLimitSetting;
    const Setting<double>& m_renderScaleSetting;

    // The stored preset names as this model last knew them, to tell another writer's change.
    QString m_knownHomePresetName;
    QString m_knownLockPresetName;
    int m_prefsNotifyToken = -1;

    DisplayMode m_initialDisplayMode = DisplayMode::both;
    std::unique_ptr<SnapshotWindow> m_snapshotWindow;
    // Owned, so its end never reaches a destroyed model.
    std::unique_ptr<platform::ThrottleTimer> m_snapshotTimer;
    platform::NotificationFeedbackGenerator m_feedbackGenerator;
};
