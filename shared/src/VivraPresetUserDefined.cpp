#include "shared/VivraPresetUserDefined.h"

#include "shared/ARVUserDefaults.h"
#include "shared/ColorText.h"
#include "shared/PresetText.h"

#include "platform/LogText.h"
#include "platform/ProcessCached.h"
#include "platform/RegularFile.h"
#include "platform/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QtGlobal>

#include <platform/StandardCompare.h>
#include <plist/plist++.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// A real preset file is well under 2 KiB.
constexpr qint64 kMaxPresetFileSize = qint64(1) << 20;

// The loaded list and, beside it, the file each preset came from (its id may differ from the
// file's name, and it may lie in either folder).
struct LoadedPresets {
    std::vector<VivraPresetUserDefined> presets;
    std::vector<QString> filePaths;
    // As it was at the load: the list asks for it once per row on every refresh.
    QHash<QString, PresetAccess> accessById;
};

LoadedPresets& loaded()
{
    // What was read from the presets folder; a test case starts with nothing loaded, as a process does.
    static LoadedPresets* const list = [] {
        platform::registerProcessCacheReset([] { loaded() = {}; });
        return new LoadedPresets; // never destroyed, like the registration
    }();
    return *list;
}

QString presetsFolder()
{
    return presetsDirectoryURL().toLocalFile();
}

QString nativeFolder(const QString& folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

// The folders presets are read from, the one saves go to first. The machine-wide folder is read
// too where this user's saves go to their own: it is not theirs to write, yet its presets are
// everyone's.
QStringList presetFoldersToRead()
{
    const QString own = presetsFolder();
    QStringList folders{own};
    const QString shared = ARVUserDefaults::sharedPresetsPath();
    const QFileInfo sharedInfo(shared);
    if (!shared.isEmpty() && sharedInfo.isDir() && sharedInfo.canonicalFilePath() != QFileInfo(own).canonicalFilePath())
        folders.append(shared);
    return folders;
}

// What this user may do to the names in a folder: it must be theirs to write, and a folder with
// the sticky bit (mode 1777) lets only a file's or the folder's owner take a name away.
struct FolderAccess {
    bool writable = false;
    bool ownersOnly = false;
};

FolderAccess folderAccess(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    FolderAccess access;
    struct stat folderStat{};
    if (::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) != 0 || ::stat(path.constData(), &folderStat) != 0)
        return access;
    access.writable = true;
    const uid_t user = ::geteuid();
    // Root may remove any name (CAP_FOWNER).
    access.ownersOnly = (folderStat.st_mode & S_ISVTX) && user != 0 && folderStat.st_uid != user;
    return access;
}

PresetAccess fileAccess(const FolderAccess& folder, const QString& path)
{
    if (!folder.writable)
        return PresetAccess::readOnlyFolder;
    if (!folder.ownersOnly)
        return PresetAccess::changeable;
    struct stat fileStat{};
    if (::lstat(QFile::encodeName(path).constData(), &fileStat) != 0)
        return PresetAccess::changeable; // gone: nothing of another user's to keep
    return fileStat.st_uid == ::geteuid() ? PresetAccess::changeable : PresetAccess::otherUsersFile;
}

// Whether this user could replace or remove the file at path now. The check leaves no trace; a
// replace plans with it before it changes anything.
PresetAccess fileAccess(const QString& path)
{
    return fileAccess(folderAccess(QFileInfo(path).absolutePath()), path);
}

QString accessRefusal(PresetAccess access)
{
    switch (access) {
    case PresetAccess::readOnlyFolder:
        return QStringLiteral("this user cannot change the folder");
    case PresetAccess::otherUsersFile:
        return QStringLiteral("another user owns it, and the folder lets only a file's owner remove it");
    case PresetAccess::changeable:
        break;
    }
    return {};
}

PresetFileError removeError(const QString& path, const QString& why)
{
    const QFileInfo info(path);
    return PresetFileError(QStringLiteral("could not remove the preset file %1 from the folder %2: %3")
                               .arg(info.fileName(), nativeFolder(info.absolutePath()), why)
                               .toStdString());
}

// A save error names the file and the folder it was to go into: which of the two presets folders
// was tried is not obvious to the user.
PresetFileError writeError(const QString& fileName, const QString& why)
{
    return PresetFileError(QStringLiteral("could not write the preset file %1 in the folder %2: %3")
                               .arg(fileName, QDir::toNativeSeparators(QDir::cleanPath(presetsFolder())), why)
                               .toStdString());
}

QString fileNameOf(const QString& id)
{
    return id + QStringLiteral(".plist");
}

std::optional<QString> stringValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text, qsizetype(length));
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file's name as a warning quotes it: whoever can put a file in a shared presets folder writes
// nothing to the terminal of the user reading the log, nor a line of its own.
QString shownName(const QString& path)
{
    return platform::escapedControlCharacters(QFileInfo(path).fileName());
}

// The whole content of a preset file, or nothing (with a warning where the file is not simply
// broken). Only regular files are read, and links only when they end inside the folder; nothing
// here can block or read without bound, as the folder may hold anything the user's other programs
// put there (a pipe, a link to a device, a huge file).
std::optional<QByteArray> readPresetFile(const QString& canonicalFolder, const QString& path)
{
    const QByteArray localPath = QFile::encodeName(path);
    struct stat entry{};
    if (::lstat(localPath.constData(), &entry) != 0)
        return std::nullopt;
    QString openPath = path;
    if (S_ISLNK(entry.st_mode)) {
        const QString target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty())
            return std::nullopt; // dangling
        if (!target.startsWith(canonicalFolder + u'/')) {
            qWarning("Preset file \"%s\" skipped: it links outside the presets folder", qUtf8Printable(shownName(path)));
            return std::nullopt;
        }
        openPath = target;
    }
    const platform::RegularFile::Result file = platform::RegularFile::read(openPath, kMaxPresetFileSize, false);
    switch (file.status) {
    case platform::RegularFile::Status::read:
        return file.data;
    case platform::RegularFile::Status::notRegular:
        qWarning("Preset file \"%s\" skipped: it is not a regular file", qUtf8Printable(shownName(path)));
        return std::nullopt;
    case platform::RegularFile::Status::tooLarge:
        qWarning("Preset file \"%s\" skipped: it is larger than %lld bytes", qUtf8Printable(shownName(path)),
                 static_cast<long long>(kMaxPresetFileSize));
        return std::nullopt;
    case platform::RegularFile::Status::missing:
    case platform::RegularFile::Status::unreadable:
        break;
    }
    return std::nullopt;
}

// Hidden, so that a load never takes a half-written file; the sweep finds every preset's.
const QString kTemporarySuffix = QStringLiteral(".XXXXXX");
const QString kAnyTemporary = QStringLiteral(".*.plist") + kTemporarySuffix;

// Writes data as the folder entry fileName, replacing whatever entry held the name as a whole: a
// link there is replaced itself, never written through.
void replaceFile(const QString& fileName, const QByteArray& data)
{
    const QString folder = presetsFolder();
    platform::WholeFileWriter::removeStaleTemporaries(folder, kAnyTemporary);
    // Readable by every user: the machine-wide folder serves them all.
    platform::WholeFileWriter file(folder, QStringLiteral(".") + fileName + kTemporarySuffix, 0644);
    if (!file.write(data) || !file.moveTo(QDir(folder).filePath(fileName), platform::WholeFileWriter::Existing::replace))
        throw writeError(fileName, errnoText(file.error()));
}

// A file already gone is removed: another process (a concurrent replace) got there first.
void removeFile(const QString& filePath)
{
    if (::unlink(QFile::encodeName(filePath).constData()) != 0 && errno != ENOENT)
        throw removeError(filePath, errnoText(errno));
}

} // namespace

bool VivraPresetUserDefined::isPlainPresetId(const QString& id)
{
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") && !id.contains(u'/')
        && !id.contains(QChar(u'\0'));
}

std::optional<VivraPresetUserDefined> VivraPresetUserDefined::fromRawValue(const QString& raw)
{
    for (const auto& preset : loaded().presets) {
        if (preset.m_id == raw)
            return preset;
    }
    return std::nullopt;
}

const std::vector<VivraPresetUserDefined>& VivraPresetUserDefined::allCases()
{
    return loaded().presets;
}

QByteArray VivraPresetUserDefined::encode() const
{
    PList::Dictionary dictionary;
    dictionary.Set("id", PList::String(m_id.toStdString()));
    dictionary.Set("title", PList::String(m_title.toStdString()));
    // The array is filled in place: handing a filled array to Set leaks a node of the wrapper.
    dictionary.Set("colors", PList::Array());
    auto* colors = static_cast<PList::Array*>(dictionary["colors"]);
    for (const QString& text : rgbaStrings(m_colors)) {
        PList::String node(text.toStdString());
        colors->Append(&node); // the array keeps a copy
    }
    return QByteArray::fromStdString(dictionary.ToXml());
}

std::optional<VivraPresetUserDefined> VivraPresetUserDefined::decode(const QByteArray& data)
{
    // Parsed by the C layer of the library: the C++ wrapper's parser leaks a node per array element.
    if (data.isEmpty() || data.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &parsed);
    const std::unique_ptr<void, void (*)(plist_t)> root(parsed, plist_free);
    const plist_t dictionary = root.get();
    if (!dictionary || plist_get_node_type(dictionary) != PLIST_DICT)
        return std::nullopt;
    const auto id = stringValue(plist_dict_get_item(dictionary, "id"));
    const auto title = stringValue(plist_dict_get_item(dictionary, "title"));
    const plist_t colorArray = plist_dict_get_item(dictionary, "colors");
    if (!id || !title || !colorArray || plist_get_node_type(colorArray) != PLIST_ARRAY)
        return std::nullopt;
    QStringList texts;
    const uint32_t count = plist_array_get_size(colorArray);
    for (uint32_t i = 0; i < count; ++i) {
        const auto text = stringValue(plist_array_get_item(colorArray, i));
        if (!text)
            return std::nullopt;
        texts.append(*text);
    }
    return VivraPresetUserDefined(*id, *title, colorsFromStrings(texts));
}

void VivraPresetUserDefined::saveUserPreset() const
{
    if (!isPlainPresetId(m_id))
        throw PresetFileError(QStringLiteral("the preset id \"%1\" cannot name a file").arg(m_id).toStdString());
    const QString fileName = fileNameOf(m_id);
    for (const auto& [what, text] : {std::pair{"id", &m_id}, std::pair{"title", &m_title}}) {
        if (const auto why = unstorablePresetText(*text))
            throw writeError(fileName, QStringLiteral("the %1 holds %2, which a preset file cannot keep").arg(QLatin1String(what), *why));
    }
    const QByteArray data = encode();
    // Whatever the checks above miss, a file that would not read back as this preset is not written.
    const auto readBack = decode(data);
    if (!readBack || readBack->m_id != m_id || readBack->m_title != m_title)
        throw writeError(fileName, QStringLiteral("it would not read back unchanged"));
    replaceFile(fileName, data);
}

QUrl presetsDirectoryURL()
{
    QString path = ARVUserDefaults::definitionPath();
    if (!path.endsWith(u'/'))
        path += u'/';
    return QUrl::fromLocalFile(path);
}

void loadUserPresets()
{
    // The file browser's order; it never calls two different names equal, so neither the order the
    // folder lists them in nor the load order decides which file keeps a clashing id.
    const platform::StandardComparator compare;
    LoadedPresets result;
    QSet<QString> idsInUse;
    const QLocale locale;
    // The folder saves go to comes first, so its presets keep their ids in a clash.
    for (const QString& folderPath : presetFoldersToRead()) {
        const QDir folder(folderPath);
        // Hidden names are not listed; subfolders are not entered.
        QStringList names = folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        std::sort(names.begin(), names.end(),
                  [&](const QString& a, const QString& b) { return compare(a, b) < 0; });
        const QString canonicalFolder = QFileInfo(folder.path()).canonicalFilePath();
        const FolderAccess access = folderAccess(folder.path());
        for (const QString& name : names) {
            const QFileInfo info(folder.filePath(name));
            if (info.suffix() != QLatin1String("plist"))
                continue;
            const std::optional<QByteArray> data = readPresetFile(canonicalFolder, info.filePath());
            if (!data)
                continue;
            std::optional<VivraPresetUserDefined> preset = VivraPresetUserDefined::decode(*data);
            // The id names the file that saves and deletes touch; one that could point outside the
            // presets folder (a "/" or "..") is never taken into the list.
            if (!preset || !VivraPresetUserDefined::isPlainPresetId(preset->m_id))
                continue;
            if (idsInUse.contains(preset->m_id)) {
                QString stem = info.completeBaseName();
                for (QChar& c : stem) {
                    if (c.isSpace())
                        c = u'-';
                }
                const QString newId = preset->m_id + u'-' + locale.toLower(stem);
                if (idsInUse.contains(newId))
                    continue;
                preset->m_id = newId;
            }
            idsInUse.insert(preset->m_id);
            result.accessById.insert(preset->m_id, fileAccess(access, info.filePath()));
            result.presets.push_back(std::move(*preset));
            result.filePaths.push_back(info.filePath());
        }
    }

    std::vector<std::size_t> order(result.presets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare(result.presets[a].m_title, result.presets[b].m_title) < 0;
    });
    LoadedPresets sorted;
    sorted.accessById = std::move(result.accessById);
    sorted.presets.reserve(order.size());
    sorted.filePaths.reserve(order.size());
    for (std::size_t i : order) {
        sorted.presets.push_back(std::move(result.presets[i]));
        sorted.filePaths.push_back(std::move(result.filePaths[i]));
    }
    loaded() = std::move(sorted);
}

void deleteUserPresets(const QSet<QString>& titles)
{
    // Through the file each preset came from, not "<id>.plist": an id changed on load by a clash
    // may be the name of another preset's file, which would be removed in its place.
    const LoadedPresets& list = loaded();
    for (std::size_t i = 0; i < list.presets.size(); ++i) {
        if (titles.contains(list.presets[i].title()))
            removeFile(list.filePaths[i]);
    }
}

void deleteUserPresetFile(const QString& name)
{
    if (!VivraPresetUserDefined::isPlainPresetId(name))
        throw PresetFileError(QStringLiteral("the preset name \"%1\" cannot name a file").arg(name).toStdString());
    // As above: a loaded preset goes through its own file, so an id changed on load never removes
    // the file of another preset.
    const LoadedPresets& list = loaded();
    for (std::size_t i = 0; i < list.presets.size(); ++i) {
        if (list.presets[i].id() == name) {
            removeFile(list.filePaths[i]);
            return;
        }
    }
    removeFile(QDir(presetsFolder()).filePath(fileNameOf(name)));
}

PresetAccess userPresetAccess(const QString& id)
{
    return loaded().accessById.value(id, PresetAccess::changeable);
}

std::vector<UserPresetFile> removableUserPresetsTitled(const QString& title)
{
    std::vector<UserPresetFile> files;
    const LoadedPresets& list = loaded();
    for (std::size_t i = 0; i < list.presets.size(); ++i) {
        if (list.presets[i].title() != title)
            continue;
        const PresetAccess access = fileAccess(list.filePaths[i]);
        if (access != PresetAccess::changeable)
            throw removeError(list.filePaths[i], accessRefusal(access));
        files.push_back({list.presets[i].id(), list.filePaths[i]});
    }
    return files;
}

void removeUserPresetFiles(const std::vector<UserPresetFile>& files)
{
    for (const UserPresetFile& file : files)
        removeFile(file.path);
}
