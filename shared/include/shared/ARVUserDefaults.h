#pragma once

#include "platform/UserDefaults.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

// The one preferences store of the system: the suite the settings application writes and the
// home-screen library reads. A batch of writes (beginUpdates … endUpdates) ends in one post of
// kReloadPrefsNotification; a write outside a batch is a batch of one.
class ARVUserDefaults final : public platform::UserDefaults {
public:
    static constexpr const char* kSuiteName = "xy.halcyra.aurivane";
    static constexpr const char* kReloadPrefsNotification = "xy.halcyra.aurivane.reload-prefs";
    // Keys beginning with this character survive resetToDefaultValues.
    static constexpr QChar kKeptKeyPrefix = u'_';
    // The presets folder before it is mapped into the jailbreak root.
    static constexpr const char* kPrimaryPresetsPath = "/Library/Aurivane/Presets";

    // Created once, with the four registered defaults ("isEnabled", "isCarPlayEnabled",
    // "isLowPowerModeAllowed", "displayMode"). Its file is reopened when tests reset the process
    // caches (platform/ProcessCached.h). Callable from any thread.
    static ARVUserDefaults& standardUserDefaults();

    // The presets folder, created on the first call and then returned unchanged (until tests
    // reset the process caches): the primary path mapped into the jailbreak root, or, when that is
    // not a folder this user can write and cannot be created as one (something else already holds
    // the name, or another user owns it), the XDG data folder followed by "Aurivane/Presets".
    // Callable from any thread.
    static QString definitionPath();

    // The machine-wide presets folder (the primary path mapped into the jailbreak root), whether
    // or not this user saves there; empty when the root maps it to nothing. Created by nobody
    // here. Callable from any thread.
    static QString sharedPresetsPath();

    // The jailbreak root that holds this library's file, or nothing outside such a root.
    // Computed once. Callable from any thread.
    static std::optional<QString> jbRootPrefix();

    // Batches are opened and closed on the main thread, where every writer of the settings runs.
    void beginUpdates();
    void endUpdates();
    std::int64_t updateCount() const { return m_updateCount.load(std::memory_order_relaxed); }

    // Batches of one around the store's own writes; post whether or not the write reached the file.
    bool setObject(const QVariant& value, const QString& key, QString* error = nullptr) override;
    bool setObjects(const QVariantMap& values, QString* error = nullptr) override;

    // In one batch, removes every stored key that does not begin with kKeptKeyPrefix.
    void resetToDefaultValues();

    // Posts kReloadPrefsNotification.
    void darwinNotify();

    // The root-prefix rule applied to a library path (jbRootPrefix uses this library's own path).
    static std::optional<QString> rootPrefixOfBundlePath(const QString& bundlePath);

private:
    ARVUserDefaults();

    std::atomic<std::int64_t> m_updateCount{0};
};
