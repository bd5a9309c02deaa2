#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

QString suitePath(const QString& suiteName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + suiteName + QStringLiteral(".ini");
}

// What keeps the path from holding the suite, or nothing for a regular file or no file yet. The
// INI reader opens the file blocking: a named pipe there would hold every process of the system
// until someone writes to it, so the path is looked at (stat never opens it) before each access.
// It also reads a file whole, whatever its size, and keeps every line it parsed.
std::optional<QString> unusablePath(const QString& path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt; // written on the first change
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (S_ISREG(info.st_mode)) {
        if (info.st_size > UserDefaults::kMaxFileSize)
            return QStringLiteral("it is larger than %1 bytes").arg(UserDefaults::kMaxFileSize);
        return std::nullopt;
    }
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("it is a named pipe, not a regular file");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder, not a regular file");
    return QStringLiteral("it is not a regular file");
}

// What keeps a usable path from being written: its folder or the file refuses this user, or its
// file system is mounted read-only. The INI writer replaces the file through a new one in the
// same folder, so both count.
std::optional<QString> unwritablePath(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const auto refused = [](const QString& what) {
        return std::optional<QString>(QStringLiteral("%1 cannot be written: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
    };
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return refused(QStringLiteral("its folder %1").arg(folder));
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return refused(QStringLiteral("it"));
    return std::nullopt;
}

// Whether the file system that holds path has no room left for this user.
bool noRoomFor(const QString& path)
{
    struct statvfs info{};
    return ::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info) == 0 && info.f_bavail == 0;
}

} // namespace

UserDefaults::UserDefaults(const QString& suiteName)
    : m_suiteName(suiteName)
    , m_filePath(suitePath(suiteName))
{
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::filePath() const
{
    std::lock_guard guard(m_storeLock);
    return m_filePath;
}

QSettings* UserDefaults::usableSettings(QString* why) const
{
    if (const auto reason = unusablePath(m_filePath)) {
        if (!m_warnedUnusable) {
            m_warnedUnusable = true;
            qWarning("The preferences file %s is not used, %s; the defaults apply", qUtf8Printable(m_filePath),
                     qUtf8Printable(*reason));
        }
        if (why)
            *why = *reason;
        return nullptr;
    }
    m_warnedUnusable = false;
    // Made only now: the INI reader reads the file as soon as it is made.
    if (!m_settings)
        m_settings = std::make_unique<QSettings>(m_filePath, QSettings::IniFormat);
    return m_settings.get();
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard guard(m_storeLock);
    if (QSettings* settings = usableSettings()) {
        settings->sync();
        QVariant value = settings->value(key);
        if (value.isValid())
            return value;
    }
    return m_registered.value(key);
}

bool UserDefaults::setObject(const QVariant& value, const QString& key, QString* error)
{
    std::lock_guard guard(m_storeLock);
    return write({{key, value}}, error);
}

bool UserDefaults::setObjects(const QVariantMap& values, QString* error)
{
    std::lock_guard guard(m_storeLock);
    return write(values, error);
}

bool UserDefaults::removeObjectForKey(const QString& key, QString* error)
{
    std::lock_guard guard(m_storeLock);
    return write({{key, QVariant()}}, error);
}

std::optional<QString> UserDefaults::whyNotWritable() const
{
    std::lock_guard guard(m_storeLock);
    auto why = unusablePath(m_filePath);
    if (!why)
        why = unwritablePath(m_filePath);
    if (!why)
        return std::nullopt;
    return QStringLiteral("could not write the preferences file %1: %2").arg(m_filePath, *why);
}

bool UserDefaults::write(const QVariantMap& values, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("could not write the preferences file %1: %2").arg(m_filePath, why);
        return false;
    };
    QString why;
    QSettings* settings = usableSettings(&why);
    if (!settings)
        return fail(why);
    // The status of an earlier failure would stay and be taken for this write's.
    if (settings->status() != QSettings::NoError) {
        m_settings.reset();
        settings = usableSettings(&why);
        if (!settings)
            return fail(why);
    }
    QVariantMap before;
    for (auto it = values.begin(); it != values.end(); ++it) {
        before.insert(it.key(), settings->value(it.key()));
        if (it.value().isValid())
            settings->setValue(it.key(), it.value());
        else
            settings->remove(it.key());
    }
    settings->sync();
    const auto restore = [&] {
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (it.value().isValid())
                settings->setValue(it.key(), it.value());
            else
                settings->remove(it.key());
        }
    };
    if (settings->status() == QSettings::AccessError) {
        // What this process reads stays what the file holds.
        restore();
        // The writer keeps no reason: what can be seen from outside is said, else no guess.
        const QString unknown = noRoomFor(m_filePath) ? QStringLiteral("no space is left on its disk")
                                                      : QStringLiteral("the file or its folder could not be written");
        return fail(unwritablePath(m_filePath).value_or(unknown));
    }
    // A value that takes the file over the limit would leave every setting unread from then on.
    if (QFileInfo(m_filePath).size() > kMaxFileSize) {
        restore();
        settings->sync();
        return fail(QStringLiteral("with the value it would be larger than %1 bytes").arg(kMaxFileSize));
    }
    return true;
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
    QVariantMap all = m_registered;
    if (QSettings* settings = usableSettings()) {
        settings->sync();
        const QStringList keys = settings->allKeys();
        for (const QString& key : keys)
            all.insert(key, settings->value(key));
    }
    return all;
}

bool UserDefaults::synchronize()
{
    std::lock_guard guard(m_storeLock);
    QSettings* settings = usableSettings();
    if (!settings)
        return false;
    settings->sync();
    return settings->status() == QSettings::NoError;
}

void UserDefaults::reopen()
{
    const QString path = suitePath(m_suiteName);
    std::lock_guard guard(m_storeLock);
    m_filePath = path;
    m_settings.reset();
    m_warnedUnusable = false;
}

} // namespace platform
