#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

class QSettings;

namespace platform {

// A preferences suite: an INI file named after the suite in the XDG config folder. Every read
// goes back to the file, so writes made by another process are seen; every write reaches the file
// before it returns. Defaults registered with registerDefaults live in memory only and answer for
// keys the file does not hold.
//
// The INI form keeps no types: a stored Boolean, number or text reads back as text. Readers that
// need a type go through Setting<T> (shared), which turns text of the wrong form into the default.
//
// Callable from any thread.
class UserDefaults {
public:
    explicit UserDefaults(const QString& suiteName);
    virtual ~UserDefaults();

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const QString& suiteName() const { return m_suiteName; }
    // The INI file that holds the suite.
    QString filePath() const;

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    virtual void setObject(const QVariant& value, const QString& key);
    virtual void removeObjectForKey(const QString& key);
    void registerDefaults(const QVariantMap& defaults);
    // Every stored key with its value, together with the registered defaults of the other keys.
    QVariantMap dictionaryRepresentation() const;
    // Writes pending changes and reloads what other processes wrote.
    bool synchronize();

    // Opens the suite's file again in the XDG config folder of now; the registered defaults stay.
    // For a store kept for the process while tests give each case a new folder.
    void reopen();

private:
    const QString m_suiteName;
    mutable std::mutex m_storeLock; // guards m_settings and m_registered
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};

} // namespace platform
