#include "VivraApp/OpenURL.h"

#include "VivraApp/GeneratedPresetId.h"
#include "VivraApp/PanelViewModel.h"
#include "VivraApp/ViewModel.h"

#include "Hueprobe/HexColor.h"

#include "platform/MainQueue.h"
#include "platform/Notify.h"

#include "shared/PresetFolderLock.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>

namespace {

Q_LOGGING_CATEGORY(lcOpenURL, "vivra.app.openurl")

constexpr const char* kScheme = "glowmesh";

void navigate(const QUrl& url, PanelViewModel& panel)
{
    const QStringList components = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return;
    const QString& first = components.at(0);
    if (first == QLatin1String("root")) {
        panel.panelTypeSubject().send(PanelType::root());
    } else if (first == QLatin1String("preset")) {
        const bool lock = components.size() > 1 && components.at(1) == QLatin1String("lock-screen");
        panel.panelTypeSubject().send(PanelType::preset(lock ? PanelTarget::lockScreen : PanelTarget::homeScreen));
    } else if (first == QLatin1String("more")) {
        panel.panelTypeSubject().send(PanelType::more());
    }
}

QString createPreset(const QUrl& url, ViewModel& viewModel)
{
    const QString incomplete = QCoreApplication::translate("OpenURL", "The link names no preset or no colors.");
    if (!url.hasQuery())
        return incomplete;
    // Items in order: a value sets its name, an item without one removes it.
    QHash<QString, QString> table;
    const QStringList items = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (equals < 0)
            table.remove(name);
        else
            table.insert(name, QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()));
    }
    if (!table.contains(QStringLiteral("name")) || !table.contains(QStringLiteral("colors")))
        return incomplete;

    std::vector<platform::PlatformColor> colors;
    const QStringList pieces = table.value(QStringLiteral("colors")).split(QLatin1Char(','));
    for (const QString& piece : pieces) {
        if (const auto color = Hueprobe::colorFromHex(piece))
            colors.push_back(*color);
    }

    const QString id = GeneratedPresetId::idForSuffix(GeneratedPresetId::makeSuffix());
    const VivraPresetUserDefined preset(id, table.value(QStringLiteral("name")), std::move(colors));
    try {
        // Tried without waiting: a save of another program must not freeze the window.
        const PresetFolderLock lock(PresetFolderLock::kNoWait);
        preset.saveUserPreset();
    } catch (const PresetFileError& error) {
        // Selecting a preset that was never written would leave the home screen without colours.
        qCWarning(lcOpenURL, "Could not save the linked preset: %s", error.what());
        return QCoreApplication::translate("OpenURL", "Vivra could not save the preset: %1").arg(QString::fromUtf8(error.what()));
    }
    // This process's library registers for the reload before the post, so it hears it too.
    PresetManager::shared();
    platform::notify_post(PresetManager::kReloadPresetsNotification);

    QPointer<ViewModel> target(&viewModel);
    platform::mainAsync([target, id] {
        if (!target)
            return;
        // The notification reaches this process's own library later than this block; without
        // loading now the new id would resolve to nothing and the home screen show no colours.
        PresetManager::shared().reloadPresets();
        target->setHomePresetName(id);
        target->reloadHomeDisplayColors();
    });
    return {};
}

} // namespace

std::optional<QString> handleOpenURL(const QUrl& url, ViewModel& viewModel, PanelViewModel& panel)
{
    if (url.scheme() != QLatin1String(kScheme))
        return std::nullopt;
    if (!url.isValid() || openURLLength(url) > kMaxOpenURLLength) {
        qCWarning(lcOpenURL, "Ignored a link that is malformed or longer than %lld characters", static_cast<long long>(kMaxOpenURLLength));
        if (url.host() != QLatin1String("create-preset"))
            return std::nullopt;
        return QCoreApplication::translate("OpenURL", "The link is malformed or longer than %1 characters.").arg(kMaxOpenURLLength);
    }
    const QString host = url.host();
    if (host == QLatin1String("navigate"))
        navigate(url, panel);
    else if (host == QLatin1String("create-preset"))
        return createPreset(url, viewModel);
    return std::nullopt;
}

std::optional<QString> handleOpenURL(const QUrl& url, ViewModel& viewModel)
{
    return handleOpenURL(url, viewModel, PanelViewModel::shared());
}
