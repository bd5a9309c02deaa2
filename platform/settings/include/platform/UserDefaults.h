#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <mutex>

class QSettings;

namespace platform {

// A preferences suite: an INI file named after the suite in the XDG config folder. Every read
// goes back to the file, so writes made by another process are seen; every write reaches the file
// before it returns, or is reported as failed. Defaults registered with registerDefaults live in
// memory only and answer for keys the file does not hold.
//
// Only a regular file (or none yet) of at most kMaxFileSize bytes holds the suite. Anything else at
// its path (a named pipe, a folder, a device, a larger file) is never opened: reads give the
// defaults, writes fail and leave it as it is, and one warning says why.
//
// The INI form keeps no types: a stored Boolean, number or text reads back as text. Readers that
// need a type go through Setting<T> (shared), which turns text of the wrong form into the default.
//
// Callable from any thread.
class UserDefaults {
public:
    // A few dozen settings take a few kilobytes.
    static constexpr qint64 kMaxFileSize = qint64(1) << 20;

    explicit UserDefaults(const QString& suiteName);
    virtual ~UserDefaults();

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const QString& suiteName() const { return m_suiteName; }
    // The INI file that holds the suite.
    QString filePath() const;

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    // Stores value (an invalid one removes the key). Returns false, with the reason in *error,
    // when the change did not reach the file; the value read back is then the one held before.
    virtual bool setObject(const QVariant& value, const QString& key, QString* error = nullptr);
    // Stores every value of values (an invalid one removes its key) in one write: all of them
    // reach the file, or none does and the call returns false with the reason in *error.
    virtual bool setObjects(const QVariantMap& values, QString* error = nullptr);
    // Why a write would fail, in the words of a failed write's error, as far as can be told without
    // writing (the file is unusable, it or its folder cannot be written); nothing when it may
    // succeed. A plan checks this before it changes anything else.
    std::optional<QString> whyNotWritable() const;
    virtual bool removeObjectForKey(const QString& key, QString* error = nullptr);
    void registerDefaults(const QVariantMap& defaults);
    // Every stored key with its value, together with the registered defaults of the other keys.
    QVariantMap dictionaryRepresentation() const;
    // Writes pending changes and reloads what other processes wrote; false when the file cannot
    // be read or written.
    bool synchronize();

    // Opens the suite's file again in the XDG config folder of now; the registered defaults stay.
    // For a store kept for the process while tests give each case a new folder.
    void reopen();

private:
    // The open suite, or null when its path holds something other than a regular file (then
    // *why says what). Called with m_storeLock held.
    QSettings* usableSettings(QString* why = nullptr) const;
    bool write(const QVariantMap& values, QString* error);

    const QString m_suiteName;
    mutable std::mutex m_storeLock; // guards the members below
    QString m_filePath;
    mutable std::unique_ptr<QSettings> m_settings;
    mutable bool m_warnedUnusable = false;
    QVariantMap m_registered;
};

} // namespace platform
