#include "VivraApp/NewPresetIntent.h"

#include "VivraApp/GeneratedPresetId.h"

#include "Hueprobe/HexColor.h"

#include "platform/MainQueue.h"
#include "platform/TextScan.h"
#include "platform/Notify.h"

#include "shared/ARVUserDefaults.h"
#include "shared/PreferenceKeys.h"
#include "shared/PresetFolderLock.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

constexpr qsizetype kMaxPieces = 8;
constexpr qsizetype kHexPieceLength = 6;
constexpr qsizetype kMaxHexRunLength = kMaxPieces * kHexPieceLength;
constexpr std::size_t kMinColors = 2;

QString tr(const char* text)
{
    return QCoreApplication::translate("NewPresetIntent", text);
}

} // namespace

NewPresetIntent::Error::Error(Code code)
    : std::runtime_error("Invalid color string.")
    , m_code(code)
{
}

QString NewPresetIntent::Error::localizedDescription() const
{
    return tr("Invalid color string.");
}

QString NewPresetIntent::title() { return tr("Create New Preset"); }
QString NewPresetIntent::description() { return tr("Create a new preset with the specified name and settings."); }
QString NewPresetIntent::shouldApplyToLightModeTitle() { return tr("Apply to Light Mode"); }
QString NewPresetIntent::shouldApplyToDarkModeTitle() { return tr("Apply to Dark Mode"); }
QString NewPresetIntent::shouldReplaceExistingTitle() { return tr("Replace Existing Preset"); }
QString NewPresetIntent::shouldReplaceExistingDescription() { return tr("Whether to replace the existing preset with the same name."); }
QString NewPresetIntent::colorStringTitle() { return tr("Color String"); }
QString NewPresetIntent::colorStringDescription()
{
    return tr("The color string in hex format. You can specify multiple colors by separating them with commas.");
}
QString NewPresetIntent::presetNameTitle() { return tr("Preset Name"); }

QStringList NewPresetIntent::parseColorString(const QString& colorString)
{
    const qsizetype n = colorString.size();
    QStringList pieces;
    if (n <= kMaxHexRunLength && n % kHexPieceLength == 0 && std::all_of(colorString.begin(), colorString.end(), platform::isHexDigit)) {
        for (qsizetype at = 0; at < n; at += kHexPieceLength)
            pieces.append(colorString.mid(at, kHexPieceLength));
        return pieces;
    }
    // Only the first eight pieces count, so a long list is never split whole.
    qsizetype start = 0;
    while (pieces.size() < kMaxPieces) {
        const qsizetype comma = colorString.indexOf(QLatin1Char(','), start);
        if (comma < 0) {
            pieces.append(colorString.mid(start));
            break;
        }
        pieces.append(colorString.mid(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

QString NewPresetIntent::performNewPreset() const
{
    // This process's library registers for the reload before the post below, so it hears it too.
    PresetManager::shared();

    const QStringList pieces = parseColorString(colorString.trimmed());
    if (pieces.size() < static_cast<qsizetype>(kMinColors))
        throw Error(Error::Code::invalidColorString);
    std::vector<platform::PlatformColor> colors;
    for (const QString& piece : pieces) {
        if (const auto color = Hueprobe::colorFromHex(piece))
            colors.push_back(*color);
    }
    if (colors.size() < kMinColors)
        throw Error(Error::Code::invalidColorString);

    const QString suffix = GeneratedPresetId::makeSuffix();
    const QString id = GeneratedPresetId::idForSuffix(suffix);
    const QString presetTitle = presetName && !presetName->isEmpty() ? *presetName : tr("Preset #%1").arg(suffix);

    // Another create may run at once in another process: saving, replacing and selecting happen
    // one process at a time, so the presets of a title a replace removes are all there are, and a
    // stored name never points at a preset another replace has just removed.
    const PresetFolderLock lock(lockPatience, waitingForOtherSave);

    // A replace is planned before anything changes: the presets of the title as they are now
    // (without the one about to be saved, so that one stays), each one this user can remove.
    std::vector<UserPresetFile> replaced;
    if (shouldReplaceExisting) {
        PresetManager::shared().reloadPresets();
        replaced = removableUserPresetsTitled(presetTitle);
    }
    // Every stored name that names a replaced preset names the new one, and so do the chosen
    // appearances, in one write; only then do the old files go, so no name is ever left pointing
    // at nothing.
    QStringList keys;
    for (const auto* setting : {&PreferenceKeys::preset.light, &PreferenceKeys::preset.dark,
                                &PreferenceKeys::lockPreset.light, &PreferenceKeys::lockPreset.dark}) {
        const QString stored = setting->value();
        if (std::any_of(replaced.begin(), replaced.end(), [&](const UserPresetFile& file) { return file.id == stored; }))
            keys.append(setting->key());
    }
    if (shouldApplyToLightMode && !keys.contains(PreferenceKeys::preset.light.key()))
        keys.append(PreferenceKeys::preset.light.key());
    if (shouldApplyToDarkMode && !keys.contains(PreferenceKeys::preset.dark.key()))
        keys.append(PreferenceKeys::preset.dark.key());
    try {
        saveAndChoose(VivraPresetUserDefined(id, presetTitle, std::move(colors)), keys);
    } catch (const NotChosenError& error) {
        if (replaced.empty())
            throw NotChosenError(tr("The preset was not saved: %1").arg(QString::fromUtf8(error.what())).toStdString());
        throw NotChosenError(tr("The preset was not saved and the presets titled “%1” were kept: %2")
                                 .arg(presetTitle, QString::fromUtf8(error.what()))
                                 .toStdString());
    }
    if (!replaced.empty()) {
        // Planned as removable, a file may still refuse (an attribute, a file system gone
        // read-only): every name already names the new preset, so nothing is lost, but the
        // action did not do all it was asked.
        try {
            removeUserPresetFiles(replaced);
        } catch (const PresetFileError& error) {
            platform::notify_post(PresetManager::kReloadPresetsNotification);
            throw PresetFileError(std::string("the new preset is saved and in use, but ") + error.what());
        }
        platform::notify_post(PresetManager::kReloadPresetsNotification);
    }
    return id;
}

void NewPresetIntent::saveAndChoose(const VivraPresetUserDefined& preset, const QStringList& keys)
{
    ARVUserDefaults& store = ARVUserDefaults::standardUserDefaults();
    if (!keys.isEmpty()) {
        if (const auto why = store.whyNotWritable())
            throw NotChosenError(why->toStdString());
    }
    preset.saveUserPreset();
    // Libraries hear of the new preset before any stored name points at it.
    platform::notify_post(PresetManager::kReloadPresetsNotification);
    if (keys.isEmpty())
        return;
    QVariantMap names;
    for (const QString& key : keys)
        names.insert(key, preset.id());
    QString error;
    if (store.setObjects(names, &error))
        return;
    try {
        removeUserPresetFiles({{preset.id(), QDir(ARVUserDefaults::definitionPath()).filePath(preset.id() + QStringLiteral(".plist"))}});
    } catch (const PresetFileError& removal) {
        platform::notify_post(PresetManager::kReloadPresetsNotification);
        throw PresetFileError(QStringLiteral("the new preset is saved but was not chosen (%1), and it could not be removed again: %2")
                                  .arg(error, QString::fromUtf8(removal.what()))
                                  .toStdString());
    }
    platform::notify_post(PresetManager::kReloadPresetsNotification);
    throw NotChosenError(error.toStdString());
}

QString NewPresetIntent::missingColorStringText()
{
    return tr("No color string: give one with --color-string.");
}

bool NewPresetIntent::perform() const
{
    std::exception_ptr failure;
    platform::mainSync([this, &failure] {
        try {
            performNewPreset();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    return true;
}
