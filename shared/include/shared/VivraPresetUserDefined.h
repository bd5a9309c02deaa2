#pragma once

#include "shared/Preset.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <vector>

// A save or delete of a preset file that failed; what() says which file and why.
class PresetFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A preset the user made. Its file is "<id>.plist" in the presets folder: an XML property list
// with the keys "id" (string), "title" (string) and "colors" (array of colour texts, ColorText.h).
class VivraPresetUserDefined final : public Preset {
public:
    VivraPresetUserDefined() = default;
    VivraPresetUserDefined(QString id, QString title, std::vector<platform::PlatformColor> colors)
        : m_id(std::move(id))
        , m_title(std::move(title))
        , m_colors(std::move(colors))
    {
    }

    const QString& id() const { return m_id; }
    const std::vector<platform::PlatformColor>& colors() const { return m_colors; }

    QString rawValue() const override { return m_id; }
    QString title() const override { return m_title; }
    std::vector<platform::PlatformColor> displayColors() const override { return m_colors; }

    // The first preset of the loaded list whose id equals raw exactly. Main thread only.
    static std::optional<VivraPresetUserDefined> fromRawValue(const QString& raw);
    // The loaded list: empty until the first loadUserPresets, sorted by title. Main thread only.
    static const std::vector<VivraPresetUserDefined>& allCases();

    // The property list of the preset (XML).
    QByteArray encode() const;
    // Nothing unless data is a property list holding a dictionary with "id" and "title" strings
    // and a "colors" array of strings. Colour texts of neither form are dropped.
    static std::optional<VivraPresetUserDefined> decode(const QByteArray& data);

    // Writes the file, replacing the folder entry of that name as a whole (a link there is
    // replaced, not written through). Throws PresetFileError, also when the id is not a plain file
    // name (see isPlainPresetId) and when the id or title holds what a preset file cannot keep
    // exactly (NUL, a control character other than tab and line feed, a lone surrogate, U+FFFE or
    // U+FFFF). Posts nothing. The file is written under a hidden temporary name first; temporary
    // files of saves that never finished, older than a minute, are removed on the way. Main
    // thread only.
    void saveUserPreset() const;

    // An id that can name a file inside the presets folder and nothing else: not empty, not "."
    // or "..", and without "/" or NUL.
    static bool isPlainPresetId(const QString& id);

    friend bool operator==(const VivraPresetUserDefined& a, const VivraPresetUserDefined& b)
    {
        return a.m_id == b.m_id && a.m_title == b.m_title && a.m_colors == b.m_colors;
    }

private:
    friend void loadUserPresets();
    QString m_id;
    QString m_title;
    std::vector<platform::PlatformColor> m_colors;
};

// The presets folder (ARVUserDefaults::definitionPath) as a folder URL: where saves go.
QUrl presetsDirectoryURL();

// Whether this user can rename or delete a loaded preset, and if not, why.
enum class PresetAccess {
    changeable,
    // Read from the machine-wide folder, which this user cannot write (their saves go elsewhere).
    readOnlyFolder,
    // In a folder where only a file's owner may replace or remove it (mode 1777), and another
    // user owns it.
    otherUsersFile,
};

// The access to the loaded preset of this id as it was at the load; changeable for an id that is
// not loaded. Main thread only.
PresetAccess userPresetAccess(const QString& id);

// A loaded preset's file, as a replace plans to remove it.
struct UserPresetFile {
    QString id;
    QString path;
};

// The files of the loaded presets titled title, in list order, each one this user can remove.
// Throws PresetFileError, naming the file and why, when one of them cannot be removed; nothing is
// changed then. Main thread only.
std::vector<UserPresetFile> removableUserPresetsTitled(const QString& title);

// Removes the files, in order. A file already gone counts as removed; the first failure stops
// and is thrown. Main thread only.
void removeUserPresetFiles(const std::vector<UserPresetFile>& files);

// Reads every "*.plist" of the presets folder into the loaded list (VivraPresetUserDefined::
// allCases), and where this user's saves go to their own folder, then those of the machine-wide
// folder (ARVUserDefaults::sharedPresetsPath), whose presets every user sees. In each folder, files
// are taken in the order of their names (numbers compared as numbers, case
// ignored, current locale; names equal that way but not identical, such as "a" and "A" or "2" and
// "02", in case-sensitive order); an id already taken by an earlier file becomes "<id>-<file name in
// lower case, white space as '-'>", and the file is left out when that is taken too. The list is
// sorted by title the same way, keeping that order for identical titles. Hidden files, other
// extensions, unreadable or malformed files and ids that are not plain file names are left out.
// Only regular files are read, and links to them only when the link ends inside the presets
// folder; a file over 1 MiB is left out with a warning. Nothing in the folder blocks the load.
// Reports nothing else. Main thread only.
void loadUserPresets();

// Removes the file of every loaded preset whose title is in titles, in list order; the first
// failure stops and is thrown (earlier removals stay). A file already gone counts as removed. The loaded list is not changed. Each preset
// is removed through the file it was loaded from, not "<id>.plist": an id changed on load may name
// another preset's file. Main thread only.
void deleteUserPresets(const QSet<QString>& titles);

// Removing takes away the folder entry only: a link is removed, not the file it points to.

// Removes "<name>.plist"; when a loaded preset with this id came from a file of another name,
// that file instead, so that an id changed on load never removes another preset's file. A file
// already gone counts as removed. Throws PresetFileError, also for a name that is not a plain
// file name. Main thread only.
void deleteUserPresetFile(const QString& name);
