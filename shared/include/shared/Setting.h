#pragma once

#include "shared/ARVUserDefaults.h"

#include <QString>
#include <QVariant>

#include <optional>

// One setting of a store: its key and its default, declared once (PreferenceKeys.h) and used by
// every reader and writer. A missing value, or a stored value of the wrong form, reads as the
// default. T is bool, int, double or QString.
//
// The INI store keeps text, so a value is accepted when its text has the form of T: "true" or
// "false" for bool, a whole number for int, a finite number for double; any single text for
// QString. Callable from any thread.
template <typename T>
class Setting {
public:
    Setting(const char* key, T defaultValue)
        : m_key(QString::fromLatin1(key))
        , m_defaultValue(std::move(defaultValue))
    {
    }

    const QString& key() const { return m_key; }
    const T& defaultValue() const { return m_defaultValue; }

    T value(const platform::UserDefaults& store = ARVUserDefaults::standardUserDefaults()) const
    {
        return fromVariant(store.objectForKey(m_key)).value_or(m_defaultValue);
    }

    // Goes through the store's setObject, so ARVUserDefaults batches it and posts. Returns false,
    // with the reason in *error, when the value did not reach the file.
    bool setValue(const T& value, QString* error = nullptr) const
    {
        return setValue(value, ARVUserDefaults::standardUserDefaults(), error);
    }
    bool setValue(const T& value, platform::UserDefaults& store, QString* error = nullptr) const
    {
        return store.setObject(QVariant::fromValue(value), m_key, error);
    }

    // The value a stored variant holds, when it has the form of T.
    static std::optional<T> fromVariant(const QVariant& stored);

private:
    QString m_key;
    T m_defaultValue;
};

// A setting that exists once for the light and once for the dark appearance.
template <typename T>
struct AppearanceSetting {
    Setting<T> light;
    Setting<T> dark;

    const Setting<T>& forAppearance(bool isDark) const { return isDark ? dark : light; }
};

template <>
std::optional<bool> Setting<bool>::fromVariant(const QVariant& stored);
template <>
std::optional<int> Setting<int>::fromVariant(const QVariant& stored);
template <>
std::optional<double> Setting<double>::fromVariant(const QVariant& stored);
template <>
std::optional<QString> Setting<QString>::fromVariant(const QVariant& stored);
