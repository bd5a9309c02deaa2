#include "platform/UserDefaults.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

std::unique_ptr<QSettings> openSuite(const QString& suiteName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    return std::make_unique<QSettings>(folder + QLatin1Char('/') + suiteName + QStringLiteral(".ini"), QSettings::IniFormat);
}

} // namespace

UserDefaults::UserDefaults(const QString& suiteName)
    : m_suiteName(suiteName)
    , m_settings(openSuite(suiteName))
{
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::filePath() const
{
    return m_settings->fileName();
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard guard(m_storeLock);
    m_settings->sync();
    QVariant value = m_settings->value(key);
    if (value.isValid())
        return value;
    return m_registered.value(key);
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    std::lock_guard guard(m_storeLock);
    if (value.isValid())
        m_settings->setValue(key, value);
    else
        m_settings->remove(key);
    m_settings->sync();
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    std::lock_guard guard(m_storeLock);
    m_settings->remove(key);
    m_settings->sync();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard guard(m_storeLock);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard guard(m_storeLock);
    m_settings->sync();
    QVariantMap all = m_registered;
    const QStringList keys = m_settings->allKeys();
    for (const QString& key : keys)
        all.insert(key, m_settings->value(key));
    return all;
}

bool UserDefaults::synchronize()
{
    std::lock_guard guard(m_storeLock);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void UserDefaults::reopen()
{
    std::unique_ptr<QSettings> reopened = openSuite(m_suiteName);
    std::lock_guard guard(m_storeLock);
    m_settings = std::move(reopened);
}

} // namespace platform
