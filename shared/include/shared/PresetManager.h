#pragma once

#include "shared/Preset.h"

#include <QObject>
#include <QStringList>

#include <memory>

// The preset library of a process: the names the user can choose from and the resolution of a
// stored name to a Preset. Every process that shows presets holds one; they stay in step through
// the preset files and kReloadPresetsNotification. Main thread only.
class PresetManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kReloadPresetsNotification = "xy.halcyra.aurivane.reload-presets";

    // Registers for kReloadPresetsNotification (delivered on the main queue) and loads once.
    explicit PresetManager(QObject* parent = nullptr);
    ~PresetManager() override;

    // The process's library, created on first use and kept for the life of the process.
    static PresetManager& shared();

    // The renderer's presets except its last case, in case order, then "inkAndWash".
    const QStringList& internalPresetNames() const { return m_internalPresetNames; }
    // The ids of the loaded user presets, ordered by title.
    const QStringList& userDefinedPresetNames() const { return m_userDefinedPresetNames; }
    // internalPresetNames followed by userDefinedPresetNames.
    const QStringList& allPresetNames() const { return m_allPresetNames; }

    // Loads the preset files again and publishes the new name lists.
    void reloadPresets();

    // First match wins: the loaded user preset with this id, then "inkAndWash", then the
    // renderer preset of this raw value (its last case included). Names match exactly.
    // nullptr when nothing matches. The returned preset is a copy that outlives later reloads.
    std::shared_ptr<const Preset> lookupPreset(const QString& name) const;

signals:
    void userDefinedPresetNamesChanged(const QStringList& names);
    void allPresetNamesChanged(const QStringList& names);

private:
    // Back to the names of a new instance over an empty folder (the shared one, between test cases).
    void forgetUserPresets();

    QStringList m_internalPresetNames;
    QStringList m_userDefinedPresetNames;
    QStringList m_allPresetNames;
    int m_notifyToken = -1;
};
