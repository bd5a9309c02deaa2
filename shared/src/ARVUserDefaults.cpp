#include "shared/ARVUserDefaults.h"

#include "shared/PreferenceKeys.h"

#include "platform/Libroot.h"
#include "platform/Notify.h"
#include "platform/ProcessCached.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A bundle path under a rootless jailbreak lives below the preboot volume; the root is the
// component that begins with "jb-".
constexpr const char* kRootedBundleMarker = "/preboot/";
constexpr const char* kRootComponentMarker = "jb-";

QString computeDefinitionPath()
{
    const QString primary = ARVUserDefaults::sharedPresetsPath();
    if (!primary.isEmpty()) {
        QDir().mkpath(primary); // failure shows in the check below
        // A file (or a link to one) in place of the folder counts as absent, and so does a folder
        // this user cannot add files to: on a desktop with several users the machine-wide folder
        // may belong to another (the first to run as root creates it).
        if (QFileInfo(primary).isDir() && ::faccessat(AT_FDCWD, QFile::encodeName(primary).constData(), W_OK | X_OK, AT_EACCESS) == 0)
            return primary;
    }
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Aurivane/Presets");
    QDir().mkpath(fallback);
    return fallback;
}

QString ownLibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&computeDefinitionPath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return {};
}

} // namespace

ARVUserDefaults::ARVUserDefaults()
    : platform::UserDefaults(QString::fromLatin1(kSuiteName))
{
}

ARVUserDefaults& ARVUserDefaults::standardUserDefaults()
{
    static ARVUserDefaults* store = [] {
        auto* created = new ARVUserDefaults; // lives for the whole process
        platform::registerProcessCacheReset([created] { created->reopen(); });
        created->registerDefaults({
            {PreferenceKeys::isEnabled.key(), PreferenceKeys::isEnabled.defaultValue()},
            {PreferenceKeys::isCarPlayEnabled.key(), PreferenceKeys::isCarPlayEnabled.defaultValue()},
            {PreferenceKeys::isLowPowerModeAllowed.key(), PreferenceKeys::isLowPowerModeAllowed.defaultValue()},
            {PreferenceKeys::displayMode.key(), static_cast<int>(PreferenceKeys::displayMode.defaultValue())},
        });
        return created;
    }();
    return *store;
}

QString ARVUserDefaults::definitionPath()
{
    static auto* const path = new platform::ProcessCached<QString>(computeDefinitionPath); // never destroyed
    return path->value();
}

QString ARVUserDefaults::sharedPresetsPath()
{
    return QString::fromStdString(platform::jbRootPath(kPrimaryPresetsPath));
}

std::optional<QString> ARVUserDefaults::jbRootPrefix()
{
    static const std::optional<QString> prefix = rootPrefixOfBundlePath(ownLibraryPath());
    return prefix;
}

std::optional<QString> ARVUserDefaults::rootPrefixOfBundlePath(const QString& bundlePath)
{
    if (!bundlePath.contains(QLatin1String(kRootedBundleMarker)))
        return std::nullopt;
    QString built = QStringLiteral("/");
    const QStringList components = bundlePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& component : components) {
        built = QDir::cleanPath(built + QLatin1Char('/') + component);
        if (component.startsWith(QLatin1String(kRootComponentMarker)))
            break;
    }
    return built;
}

void ARVUserDefaults::beginUpdates()
{
    m_updateCount.fetch_add(1, std::memory_order_relaxed);
}

void ARVUserDefaults::endUpdates()
{
    std::int64_t count = m_updateCount.load(std::memory_order_relaxed);
    // A negative count is never produced; it is left alone, without a post.
    while (count > 0 && !m_updateCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
    if (count < 0)
        return;
    if (count <= 1)
        darwinNotify();
}

bool ARVUserDefaults::setObject(const QVariant& value, const QString& key, QString* error)
{
    beginUpdates();
    const bool written = platform::UserDefaults::setObject(value, key, error);
    endUpdates();
    return written;
}

bool ARVUserDefaults::setObjects(const QVariantMap& values, QString* error)
{
    beginUpdates();
    const bool written = platform::UserDefaults::setObjects(values, error);
    endUpdates();
    return written;
}

void ARVUserDefaults::resetToDefaultValues()
{
    beginUpdates();
    const QVariantMap all = dictionaryRepresentation();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (!it.key().startsWith(kKeptKeyPrefix))
            removeObjectForKey(it.key());
    }
    endUpdates();
}

void ARVUserDefaults::darwinNotify()
{
    platform::notify_post(kReloadPrefsNotification);
}
