#pragma once

#include "shared/PresetFolderLock.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

// The "Create New Preset" action: saves a user preset from a colour string, tells every preset
// library to reload, can replace presets of the same title and can make the new preset the
// home-screen preset of the light appearance, the dark appearance or both.
class VivraPresetUserDefined;

class NewPresetIntent {
public:
    // The action's own failure; other failures (saving, deleting) pass through as they are.
    class Error : public std::runtime_error {
    public:
        enum class Code { invalidColorString };
        explicit Error(Code code);
        Code code() const { return m_code; }
        // "Invalid color string.", translated.
        QString localizedDescription() const;

    private:
        Code m_code;
    };

    // The new preset could not be made the preset it was to be: nothing was kept. what() is why
    // (the preferences store's reason).
    class NotChosenError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static QString title();       // "Create New Preset"
    static QString description(); // "Create a new preset with the specified name and settings."
    static QString shouldApplyToLightModeTitle();
    static QString shouldApplyToDarkModeTitle();
    static QString shouldReplaceExistingTitle();
    static QString shouldReplaceExistingDescription();
    static QString colorStringTitle();
    static QString colorStringDescription();
    static QString presetNameTitle();

    bool shouldApplyToLightMode = false;
    bool shouldApplyToDarkMode = false;
    bool shouldReplaceExisting = false;
    QString colorString;
    std::optional<QString> presetName;

    // How long the action waits for another program that saves presets, and what it runs once
    // when it starts to wait (nothing by default).
    std::chrono::milliseconds lockPatience = PresetFolderLock::kPatience;
    std::function<void()> waitingForOtherSave;

    // What a missing --color-string is told.
    static QString missingColorStringText();

    // Runs performNewPreset on the main queue and waits for it. Returns true, or throws Error or
    // the save, delete or preference-write error. Callable from any thread; off the main thread the main event loop
    // must be running.
    bool perform() const;
    // Main thread only. Returns the id of the new preset. Waits while another process saves
    // presets, at most lockPatience. A replace that cannot remove a preset of the title (another
    // user's, or in a folder this user cannot change) fails before anything is saved; otherwise
    // the stored names of replaced presets name the new one before the old files go. Names that
    // cannot be written fail the action with nothing saved and nothing removed
    // (NotChosenError, its text saying what was kept).
    QString performNewPreset() const;

    // With the presets folder's lock held: saves preset and stores its id under every key of keys
    // in one write, then tells every preset library to reload. A failure changes nothing: a store
    // that cannot be written is found before the preset is saved, and a write that fails all the
    // same removes it again. Throws NotChosenError (the names), or PresetFileError (the save, or
    // a removal that failed too, which its text says).
    // Main thread only.
    static void saveAndChoose(const VivraPresetUserDefined& preset, const QStringList& keys);

    // Twelve to 48 hex digits in a multiple of six are cut into sixes; anything else is split at
    // every ",". At most eight pieces, untrimmed.
    static QStringList parseColorString(const QString& colorString);
};
