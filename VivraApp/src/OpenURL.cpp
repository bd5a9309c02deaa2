#include "VivraApp/OpenURL.h"

#include "VivraApp/GeneratedPresetId.h"
#include "VivraApp/NewPresetIntent.h"
#include "VivraApp/PanelViewModel.h"
#include "VivraApp/ViewModel.h"

#include "Hueprobe/HexColor.h"

#include "shared/PreferenceKeys.h"
#include "shared/PresetFolderLock.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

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

// Runs work with the presets folder's lock held, or with nullptr once deadline has passed while
// another program held it. Tried between turns of the event loop, which a wait must not block.
void withPresetFolderLock(std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds poll,
                          std::function<void(const PresetFolderLock*)> work)
{
    std::unique_ptr<PresetFolderLock> lock;
    try {
        lock = std::make_unique<PresetFolderLock>(PresetFolderLock::kNoWait);
    } catch (const PresetFileError&) {
        // Held by another program.
    }
    if (lock || std::chrono::steady_clock::now() >= deadline) {
        work(lock.get());
        return;
    }
    QTimer::singleShot(poll, QCoreApplication::instance(), [deadline, poll, work = std::move(work)]() mutable {
        withPresetFolderLock(deadline, std::min(poll * 2, PresetFolderLock::kLongestPoll), std::move(work));
    });
}

void createPreset(const QUrl& url, ViewModel& viewModel, const OpenURLDone& done)
{
    const QString incomplete = QCoreApplication::translate("OpenURL", "The link names no preset or no colors.");
    if (!url.hasQuery()) {
        done(incomplete);
        return;
    }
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
    if (!table.contains(QStringLiteral("name")) || !table.contains(QStringLiteral("colors"))) {
        done(incomplete);
        return;
    }

    std::vector<platform::PlatformColor> colors;
    const QStringList pieces = table.value(QStringLiteral("colors")).split(QLatin1Char(','));
    for (const QString& piece : pieces) {
        if (const auto color = Hueprobe::colorFromHex(piece))
            colors.push_back(*color);
    }
    // What the command line refuses too: a preset without colours would show none.
    if (colors.empty()) {
        done(NewPresetIntent::Error(NewPresetIntent::Error::Code::invalidColorString).localizedDescription());
        return;
    }

    const QString id = GeneratedPresetId::idForSuffix(GeneratedPresetId::makeSuffix());
    VivraPresetUserDefined preset(id, table.value(QStringLiteral("name")), std::move(colors));
    const bool dark = viewModel.colorScheme() == ViewModel::ColorScheme::dark;
    auto save = [preset = std::move(preset), dark, target = QPointer<ViewModel>(&viewModel), done](const PresetFolderLock* lock) {
        const auto failed = [&done](const char* why, const QString& reason) {
            done(QCoreApplication::translate("OpenURL", why).arg(reason));
        };
        if (!lock) {
            failed(QT_TRANSLATE_NOOP("OpenURL", "Vivra could not save the preset: %1"),
                   PresetFolderLock::busyText(PresetFolderLock::kPatience));
            return;
        }
        // This process's library registers for the reload before the post, so it hears it too.
        PresetManager::shared();
        try {
            NewPresetIntent::saveAndChoose(preset, {PreferenceKeys::preset.forAppearance(dark).key()});
        } catch (const NewPresetIntent::NotChosenError& error) {
            failed(QT_TRANSLATE_NOOP("OpenURL", "Vivra could not choose the preset for the home screen, so it did not keep it: %1"),
                   QString::fromUtf8(error.what()));
            return;
        } catch (const PresetFileError& error) {
            // Selecting a preset that was never written would leave the home screen without colours.
            failed(QT_TRANSLATE_NOOP("OpenURL", "Vivra could not save the preset: %1"), QString::fromUtf8(error.what()));
            return;
        }
        // The notification reaches this process's own library later than this; without loading
        // now the new id would resolve to nothing and the home screen show no colours. The load
        // gives the model the new colours itself, as the stored name already names the preset.
        PresetManager::shared().reloadPresets();
        if (target) {
            target->setHomePresetName(preset.id());
            if (target->homeDisplayColors() != preset.displayColors())
                target->reloadHomeDisplayColors();
        }
        done(QString());
    };
    withPresetFolderLock(std::chrono::steady_clock::now() + PresetFolderLock::kPatience, PresetFolderLock::kFirstPoll, std::move(save));
}

} // namespace

void handleOpenURL(const QUrl& url, ViewModel& viewModel, PanelViewModel& panel, OpenURLDone done)
{
    if (!done)
        done = [](const std::optional<QString>&) {};
    if (url.scheme() != QLatin1String(kScheme)) {
        done(std::nullopt);
        return;
    }
    if (!url.isValid() || openURLLength(url) > kMaxOpenURLLength) {
        qCWarning(lcOpenURL, "Ignored a link that is malformed or longer than %lld characters", static_cast<long long>(kMaxOpenURLLength));
        if (url.host() != QLatin1String("create-preset"))
            done(std::nullopt);
        else
            done(QCoreApplication::translate("OpenURL", "The link is malformed or longer than %1 characters.").arg(kMaxOpenURLLength));
        return;
    }
    const QString host = url.host();
    if (host == QLatin1String("create-preset")) {
        createPreset(url, viewModel, done);
        return;
    }
    if (host == QLatin1String("navigate"))
        navigate(url, panel);
    done(std::nullopt);
}

void handleOpenURL(const QUrl& url, ViewModel& viewModel, OpenURLDone done)
{
    handleOpenURL(url, viewModel, PanelViewModel::shared(), std::move(done));
}
