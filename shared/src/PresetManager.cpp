/*
 * Keeps the list of preset names: built-in renderer and extended names fixed at construction, plus
 * user-defined ids re-read whenever the reload-presets notification arrives on the main queue.
 * Each reload emits userDefinedPresetNamesChanged and then allPresetNamesChanged, where all names
 * are the internal ones followed by the user ones. lookupPreset tries user-defined, then extended,
 * then renderer presets, so a user-defined id shadows a built-in name.
 */
#include "shared/PresetManager.h"

#include "shared/RendererPreset.h"
#include "shared/VivraPresetExtended.h"
#include "shared/VivraPresetUserDefined.h"

#include "platform/Notify.h"
#include "platform/ProcessCached.h"

#include <QPointer>

PresetManager::PresetManager(QObject* parent)
    : QObject(parent)
{
    const auto& renderer = VivraPreset::allCases();
    // The last renderer case is left out; writing i + 1 < size also keeps an empty list from
    // wrapping.
    for (std::size_t i = 0; i + 1 < renderer.size(); ++i)
        m_internalPresetNames.append(QString::fromStdString(renderer[i].rawValue()));
    for (const auto& extended : VivraPresetExtended::allCases())
        m_internalPresetNames.append(extended.rawValue());

    // The QPointer makes a notification that arrives after destruction do nothing; the destructor
    // also cancels the registration.
    QPointer<PresetManager> weakSelf(this);
    m_notifyToken = platform::notify_register_dispatch(kReloadPresetsNotification, platform::NotifyQueue::main(),
                                                       [weakSelf](int) {
                                                           if (weakSelf)
                                                               weakSelf->reloadPresets();
                                                       });
    reloadPresets();
}

PresetManager::~PresetManager()
{
    platform::notify_cancel(m_notifyToken);
}

PresetManager& PresetManager::shared()
{
    static PresetManager* library = [] {
        auto* created = new PresetManager; // never released
        platform::registerProcessCacheReset([created] { created->forgetUserPresets(); });
        return created;
    }();
    return *library;
}

void PresetManager::forgetUserPresets()
{
    // A test case's presets folder is new and empty, which is what a load would find; the folder
    // is not read here, as the folder's own path is being worked out anew at the same time.
    m_userDefinedPresetNames.clear();
    // No change signals are emitted here, unlike in reloadPresets.
    m_allPresetNames = m_internalPresetNames;
}

void PresetManager::reloadPresets()
{
    loadUserPresets();
    QStringList ids;
    for (const auto& preset : VivraPresetUserDefined::allCases())
        ids.append(preset.id());
    m_userDefinedPresetNames = ids;
    emit userDefinedPresetNamesChanged(m_userDefinedPresetNames);
    m_allPresetNames = m_internalPresetNames + m_userDefinedPresetNames;
    emit allPresetNamesChanged(m_allPresetNames);
}

std::shared_ptr<const Preset> PresetManager::lookupPreset(const QString& name) const
{
    if (auto user = VivraPresetUserDefined::fromRawValue(name))
        return std::make_shared<const VivraPresetUserDefined>(std::move(*user));
    if (auto extended = VivraPresetExtended::fromRawValue(name))
        return std::make_shared<const VivraPresetExtended>(*extended);
    if (auto renderer = VivraPreset::fromRawValue(name.toStdString()))
        return std::make_shared<const RendererPreset>(*renderer);
    // A name no preset kind recognizes gives nullptr.
    return nullptr;
}
