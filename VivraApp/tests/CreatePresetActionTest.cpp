/*
 * Tests the create-preset action, mostly by running the program as a separate process and checking
 * its exit code, output, the preset files and the preferences file. It covers parsing colour
 * strings, applying the new preset to light and dark mode, replacing presets of the same title,
 * and names that look like paths. It also covers write failures in the folder or preferences file,
 * concurrent runs, folders owned by other users and a held folder lock. Some tests call
 * NewPresetIntent::performNewPreset in process to check every stored name. Helpers read files as
 * raw text, so a failed run can be shown to leave them exactly as they were.
 */
#include "VivraProcess.h"

#include "VivraApp/NewPresetIntent.h"

#include "platform/UserDefaults.h"
#include "platform/testing/MultiUserBus.h"
#include "platform/testing/OtherUserRun.h"
#include "platform/testing/TestSupport.h"

#include "shared/ARVUserDefaults.h"
#include "shared/PreferenceKeys.h"
#include "shared/PresetFolderLock.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::PlatformColor;

namespace {

// A generated id is a fixed prefix and eight lowercase hex digits. TitleIdAndColours checks that
// the default title ends with those same digits.
const QRegularExpression kGeneratedId("^glowmesh-generated-([0-9a-f]{8})$");

// Loads the user presets from disk first, so the list reflects what the child processes wrote.
std::vector<VivraPresetUserDefined> loadedPresets()
{
    loadUserPresets();
    return VivraPresetUserDefined::allCases();
}

QString storeFile()
{
    // Raw preferences text, or empty when the file cannot be opened. It is compared before and
    // after a run.
    QFile file(ARVUserDefaults::standardUserDefaults().filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList presetFiles()
{
    // Lists only .plist files, sorted by name, so two listings compare as equal lists.
    return QDir(ARVUserDefaults::definitionPath()).entryList({"*.plist"}, QDir::Files, QDir::Name);
}

VivraRun createPreset(const QStringList& options)
{
    // Each call runs the program once with the action's subcommand in front of the options.
    return runVivra(QStringList{"create-preset"} + options);
}

} // namespace

TEST(ParseColorString, SixesOrCommas)
{
    // Cases show the rules. Forty-eight characters split into eight sixes, but fifty-four stay one
    // piece. Any non-hex character stops the split. A string with commas is cut only at commas,
    // keeps its spaces, and stops after eight pieces.
    const struct {
        QString text;
        QStringList pieces;
    } cases[] = {
        {"", {}},
        {"0066ff", {"0066ff"}},
        {"0066ff00ccff", {"0066ff", "00ccff"}},
        {QString(48, 'a'), QStringList(8, "aaaaaa")},
        {QString(54, 'a'), {QString(54, 'a')}}, // too long for sixes: one comma piece
        {"0066fg00ccff", {"0066fg00ccff"}},
        {"f00,0f0,00ff", {"f00", "0f0", "00ff"}}, // twelve characters with commas are not cut
        {" a , b ", {" a ", " b "}},
        {"1,2,3,4,5,6,7,8,9,10", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {",", {"", ""}},
        {QString(10000, ','), QStringList(8, "")},
    };
    // The label is cut to 60 characters so the ten-thousand-character cases do not flood the
    // output.
    for (const auto& c : cases)
        EXPECT_EQ(NewPresetIntent::parseColorString(c.text), c.pieces) << c.text.left(60).toStdString();
}

TEST(CreatePresetAction, ColourStringsGiveTheirColoursOrTheActionsError)
{
    // As the cases show, at least two usable colours are needed. A lone colour or one valid piece
    // among bad ones is refused. Bad pieces are dropped when two remain, ten pieces give eight
    // colours, and three- and four-digit hex forms count.
    const struct {
        QString colorString;
        int colors; // -1: refused
    } cases[] = {
        {"0066ff00ccff", 2},
        {"  \n0066ff00ccff\n ", 2},
        {"0066ff", -1},
        {"#0066ff", -1},
        {QString(54, 'a'), -1},
        {"f00,0f0,00f,fff,000,123,456,789,abc,def", 8},
        {"zz,#0066ff,%%", -1},
        {"zz,#0066ff,00ccff", 2},
        {"f00,0f0,00ff", 3},
        {QString(10000, ','), -1},
        {"", -1},
    };
    // Counts accepted runs, so the final preset count must equal it; five cases here are accepted.
    std::size_t saved = 0;
    for (const auto& c : cases) {
        // Taken before each run, so a refused string can be checked to leave the preferences file
        // untouched.
        const QString before = storeFile();
        const VivraRun run = createPreset({"--color-string", c.colorString, "--apply-to-light-mode"});
        const std::string label = c.colorString.left(40).toStdString();
        ASSERT_TRUE(endedOnItsOwn(run)) << label;
        if (c.colors < 0) {
            EXPECT_NE(run.exitCode, 0) << label;
            EXPECT_EQ(run.err.trimmed(), "Invalid color string.") << label;
            EXPECT_TRUE(run.out.isEmpty()) << label;
            EXPECT_EQ(storeFile(), before) << label;
            EXPECT_EQ(presetFiles().size(), static_cast<qsizetype>(saved)) << label;
            continue;
        }
        EXPECT_EQ(run.exitCode, 0) << label << run.err.toStdString();
        EXPECT_EQ(run.out.trimmed(), "true") << label;
        ++saved;
        loadUserPresets();
        // The run applied the preset to light mode, so the light preset name is the new preset's
        // id.
        const auto newest = VivraPresetUserDefined::fromRawValue(PreferenceKeys::preset.light.value());
        ASSERT_TRUE(newest.has_value()) << label;
        EXPECT_EQ(newest->colors().size(), static_cast<std::size_t>(c.colors)) << label;
    }
    EXPECT_EQ(loadedPresets().size(), saved);
}

TEST(CreatePresetAction, TitleIdAndColours)
{
    // An uppercase hex piece is accepted, and its bytes become components divided by 255.
    const VivraRun run = createPreset({"--color-string", "0066ff,FFCC00", "--apply-to-dark-mode"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto presets = loadedPresets();
    ASSERT_EQ(presets.size(), 1u);
    const auto match = kGeneratedId.match(presets[0].id());
    ASSERT_TRUE(match.hasMatch()) << presets[0].id().toStdString();
    EXPECT_EQ(presets[0].title(), "Preset #" + match.captured(1));
    EXPECT_EQ(presets[0].colors(), (std::vector{PlatformColor::fromRgb(0, 0x66 / 255.0, 1), PlatformColor::fromRgb(1, 0xcc / 255.0, 0)}));
    // The preset's file is named after its id, and it is the only file in the folder.
    EXPECT_EQ(QDir(ARVUserDefaults::definitionPath()).entryList({"*.plist"}), QStringList{presets[0].id() + ".plist"});
}

TEST(CreatePresetAction, AppliesToLightDarkBothOrNeither)
{
    const struct {
        QStringList flags;
        bool light, dark;
    } cases[] = {
        {{}, false, false},
        {{"--apply-to-light-mode"}, true, false},
        {{"--apply-to-dark-mode"}, false, true},
        {{"--apply-to-light-mode", "--apply-to-dark-mode"}, true, true},
    };
    for (const auto& c : cases) {
        // Resets both names before each case, so a generated id shows up only where this run
        // applied it.
        PreferenceKeys::preset.light.setValue(QStringLiteral("inkAndWash"));
        PreferenceKeys::preset.dark.setValue(QStringLiteral("vivra"));
        const VivraRun run = createPreset(QStringList{"--color-string", "ff0000,00ff00", "--preset-name", "Mode"} + c.flags);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString light = PreferenceKeys::preset.light.value();
        const QString dark = PreferenceKeys::preset.dark.value();
        EXPECT_EQ(kGeneratedId.match(light).hasMatch(), c.light) << light.toStdString();
        EXPECT_EQ(kGeneratedId.match(dark).hasMatch(), c.dark) << dark.toStdString();
        if (c.light && c.dark) {
            EXPECT_EQ(light, dark);
        }
        // The action never touches the lock-screen name, whatever flags are given.
        EXPECT_EQ(PreferenceKeys::lockPreset.light.value(), "appleIntelligence");
    }
    // Each of the four runs saves a preset, even the one applied to neither mode.
    EXPECT_EQ(loadedPresets().size(), 4u) << "saved and listed whether or not it is applied";
}

TEST(CreatePresetAction, ReplacingRemovesOlderPresetsOfTheSameTitleOnly)
{
    const VivraPresetUserDefined older1("older-1", "Sea", {PlatformColor::fromRgb(1, 0, 0)});
    const VivraPresetUserDefined older2("older-2", "Sea", {PlatformColor::fromRgb(0, 1, 0)});
    // The trailing space makes this a different title, so replacing "Sea" must keep it.
    const VivraPresetUserDefined other("other", "Sea ", {PlatformColor::fromRgb(0, 0, 1)});
    for (const auto* preset : {&older1, &older2, &other})
        preset->saveUserPreset();

    VivraRun run = createPreset({"--color-string", "0066ff,00ccff", "--preset-name", "Sea"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(loadedPresets().size(), 4u) << "without replacing, titles may repeat";

    // Replacing removes both seeded "Sea" presets and the one the first run made. Only the preset
    // just made and "other" remain.
    run = createPreset({"--color-string", "0066ff,445566", "--preset-name", "Sea", "--replace-existing"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto presets = loadedPresets();
    ASSERT_EQ(presets.size(), 2u);
    QStringList ids;
    for (const auto& preset : presets)
        ids.append(preset.id());
    EXPECT_TRUE(ids.contains("other"));
    const auto kept = std::find_if(presets.begin(), presets.end(), [](const auto& p) { return p.id() != "other"; });
    EXPECT_EQ(kept->title(), "Sea");
    ASSERT_EQ(kept->colors().size(), 2u);
    // The second colour's red component tells the new preset from the earlier one.
    EXPECT_NEAR(kept->colors()[1].red, 0x44 / 255.0, 0.001) << "the preset just made stays, the earlier one goes";
}

TEST(CreatePresetAction, ANameIsOnlyATitleNeverAPath)
{
    const QString folder = ARVUserDefaults::definitionPath();
    // Path-like names, including a file name already used in the folder, become titles only. Each
    // run gets a generated id and a file inside the folder.
    for (const char* name : {"../../escaped", "..", "a/b", "/tmp/x", "other.plist"}) {
        const VivraRun run = createPreset({"--color-string", "ff0000,00ff00", "--preset-name", name});
        ASSERT_EQ(run.exitCode, 0) << name << run.err.toStdString();
    }
    const auto presets = loadedPresets();
    ASSERT_EQ(presets.size(), 5u);
    for (const auto& preset : presets)
        EXPECT_TRUE(kGeneratedId.match(preset.id()).hasMatch());
    // One file per run: five names give five files, and nothing appears outside the folder or in a
    // subfolder.
    EXPECT_EQ(presetFiles().size(), 5);
    EXPECT_FALSE(QFile::exists(QDir(folder).absoluteFilePath("../../escaped.plist")));
    EXPECT_FALSE(QDir(folder + "/a").exists());
}

TEST(CreatePresetAction, AnotherProcessesLibrarySeesTheNewPreset)
{
    PresetManager& library = PresetManager::shared();
    ASSERT_TRUE(library.userDefinedPresetNames().isEmpty());
    const VivraRun run = createPreset({"--color-string", "0066ff,00ccff", "--preset-name", "Shared"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The shared library of this test process learns of the preset saved by another process.
    // waitUntil allows for the delivery taking time.
    ASSERT_TRUE(platform::testing::waitUntil([&] { return library.userDefinedPresetNames().size() == 1; }));
    EXPECT_EQ(library.lookupPreset(library.userDefinedPresetNames().first())->title(), "Shared");
}

TEST(CreatePresetAction, ASaveErrorIsReportedAndNothingIsApplied)
{
    // Plain files where the presets folder and its fallback should be: the action finds no folder
    // to save into.
    const QString folder = ARVUserDefaults::definitionPath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Aurivane/Presets";
    QDir(fallback).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fallback).absolutePath()));
    // A plain file at each folder path means neither folder can be created or used.
    for (const QString& path : {folder, fallback}) {
        QFile blocker(path);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }
    const QString before = storeFile();

    const VivraRun run = createPreset({"--color-string", "0066ff,00ccff", "--apply-to-light-mode"});
    EXPECT_NE(run.exitCode, 0);
    // The error names the fallback folder, the last one tried.
    EXPECT_TRUE(run.err.contains(fallback)) << "the error names the folder tried: " << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(storeFile(), before);
}

// Making the new preset the light and dark preset cannot reach the preferences file: the action
// says so and fails, with nothing saved, and no process hangs on what holds the file's name. A
// file over its limit is found before the save; one the names take over it, after, and the saved
// preset goes again.
TEST(CreatePresetAction, APreferenceWriteThatFailsIsAFailureOfTheActionThatChangesNothing)
{
    const QString path = ARVUserDefaults::standardUserDefaults().filePath();
    // Writes exactly size bytes: a 17-byte header, size minus 18 filler bytes and a newline. The
    // write succeeds only if all of them are written.
    const auto filled = [](qint64 size) {
        return [size](const QByteArray& path) {
            QFile file(QFile::decodeName(path));
            const QByteArray head = "[General]\nfiller=";
            return file.open(QIODevice::WriteOnly) && file.write(head + QByteArray(size - head.size() - 1, 'x') + "\n") == size;
        };
    };
    struct Case { const char* what; std::function<bool(const QByteArray& path)> make; const char* reason; };
    const Case cases[] = {
        {"folder", [](const QByteArray& path) { return ::mkdir(path.constData(), 0700) == 0; }, "it is a folder, not a regular file"},
        {"named pipe", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; }, "it is a named pipe"},
        {"over the limit", filled(platform::UserDefaults::kMaxFileSize + 1), "it is larger than 1048576 bytes"},
        {"at the limit", filled(platform::UserDefaults::kMaxFileSize - 8), "with the value it would be larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears a file or a folder left at the path by the previous case before making this one.
        QFile::remove(path);
        QDir(path).removeRecursively();
        ASSERT_TRUE(c.make(QFile::encodeName(path)));
        // A named pipe would hold the reader.
        const auto content = [&path] { return QFileInfo(path).isFile() ? storeFile() : QString(); };
        const QString before = content();

        const VivraRun run = createPreset({"--color-string", "0066ff,00ccff", "--apply-to-light-mode", "--apply-to-dark-mode"});
        EXPECT_TRUE(endedOnItsOwn(run));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith("The preset was not saved: could not write the preferences file " + path + ": " + c.reason))
            << run.err.toStdString();
        // No preset file stays behind, even in the case where the failure is found after the save.
        EXPECT_TRUE(presetFiles().isEmpty()) << presetFiles().join(' ').toStdString();
        EXPECT_EQ(content(), before);

        QFile::remove(path);
        QDir(path).removeRecursively();
        // With the blocker gone, both names read back as their defaults, showing the run stored
        // nothing.
        EXPECT_EQ(PreferenceKeys::preset.light.value(), "appleIntelligence");
        EXPECT_EQ(PreferenceKeys::preset.dark.value(), "starry");
    }
}

// A replace whose names cannot be written removes nothing and saves nothing, and says so; every
// retry leaves the folder as it was.
TEST(CreatePresetAction, AReplaceThatCannotWriteItsNamesKeepsThePresetsItWouldReplace)
{
    ASSERT_EQ(createPreset({"--color-string", "0066ff,00ccff", "--preset-name", "Sea", "--apply-to-light-mode"}).exitCode, 0);
    const QStringList files = presetFiles();
    ASSERT_EQ(files.size(), 1);
    QFile prefs(ARVUserDefaults::standardUserDefaults().filePath());
    ASSERT_TRUE(prefs.open(QIODevice::Append));
    // Appends a section as long as the limit, so any write of the names pushes the file past it.
    prefs.write("[Padding]\nfiller=" + QByteArray(platform::UserDefaults::kMaxFileSize, 'x') + "\n");
    prefs.close();
    // A second attempt checks that a retry also leaves the folder as it was.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const VivraRun run = createPreset(
            {"--color-string", "0066ff,445566", "--preset-name", "Sea", "--replace-existing", "--apply-to-light-mode"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith("The preset was not saved and the presets titled “Sea” were kept: could not write the preferences "
                                       "file "))
            << run.err.toStdString();
        // The error is about the preferences file's size, so it must not name a full disk.
        EXPECT_FALSE(run.err.contains("disk full")) << run.err.toStdString();
        EXPECT_EQ(presetFiles(), files);
    }
}

// The action's text is its first line: what the log says (no session bus here) follows it. A
// missing colour string is said to be missing.
TEST(CreatePresetAction, TheActionsTextComesFirst)
{
    // Points the session bus at a socket path in the sandbox that does not exist. The successful
    // run then logs that it has no bus, after its own output.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(platform::testing::sandboxPath()) + "/no-bus");
    const struct {
        QStringList options;
        int exitCode;
        const char* out;
        const char* firstErrorLine;
    } cases[] = {
        {{"--color-string", "zz,qq", "--apply-to-light-mode"}, 1, "", "Invalid color string."},
        {{"--preset-name", "Sea", "--apply-to-light-mode"}, 2, "", "No color string: give one with --color-string."},
        {{"--color-string", "0066ff,00ccff", "--apply-to-light-mode"}, 0, "true\n", 
         "vivra.platform.notify: no session bus; notifications stay inside this process"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const VivraRun run = createPreset(c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.section('\n', 0, 0), c.firstErrorLine) << run.err.toStdString();
    }
    // Only the third case saves, so one file is left.
    EXPECT_EQ(presetFiles().size(), 1);
}

// Each run saves its own preset and removes every other of the title; whichever runs last, one
// preset of the title is left and both stored names are its id.
TEST(CreatePresetAction, ConcurrentReplacesLeaveOnePresetThatTheStoredNamesName)
{
    constexpr int kProcesses = 20;
    constexpr int kRounds = 3;
    // Each round after the first replaces the one preset left by the round before.
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < kProcesses; ++i) {
            runs.emplace_back(startVivra({"create-preset", "--color-string", "0066ff,00ccff", "--preset-name", "Same",
                                          "--replace-existing", "--apply-to-light-mode", "--apply-to-dark-mode"}));
        }
        for (auto& run : runs) {
            // Twenty runs compete for the folder, so each may wait a while; 60 s bounds that.
            ASSERT_TRUE(run->waitForFinished(60000));
            EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
        }
        const auto presets = loadedPresets();
        ASSERT_EQ(presets.size(), 1u);
        EXPECT_EQ(presets[0].title(), "Same");
        // Both names must point at the surviving preset's id, not at one of the removed presets.
        EXPECT_EQ(PreferenceKeys::preset.light.value().toStdString(), presets[0].id().toStdString());
        EXPECT_EQ(PreferenceKeys::preset.dark.value().toStdString(), presets[0].id().toStdString());
    }
}

// The machine-wide presets folder exists but belongs to someone else, as when a run as root made
// it: presets go to the user's own folder, and when that cannot be written either, the error says
// which folder was tried. The action runs as another user when the tests run as root, for whom
// permissions would not hold.
TEST(CreatePresetAction, AnUnwritableSharedFolderLeavesPresetsToTheUsersOwn)
{
    const QString sandbox = platform::testing::sandboxPath();
    const QString shared = sandbox + "/var/jb/Library/Aurivane/Presets";
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Aurivane/Presets";
    ASSERT_TRUE(QDir().mkpath(shared));
    const bool root = ::geteuid() == 0;
    // Uid and gid the action runs as when the tests run as root.
    constexpr uid_t kOtherUser = 65534;
    if (root) {
        // The other user gets the sandbox's own folders; the shared one stays root's.
        ASSERT_EQ(::chmod(QFile::encodeName(sandbox).constData(), 0755), 0);
        for (const char* sub : {"home", "config", "data", "cache", "runtime"})
            ASSERT_EQ(::chown(QFile::encodeName(sandbox + "/" + sub).constData(), kOtherUser, kOtherUser), 0) << sub;
    } else {
        // Owner read and search only: the folder can be listed but not written.
        ASSERT_TRUE(QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const auto createAsUser = [&](const QString& name) {
        QProcess process;
        process.setProgram(QStringLiteral(VIVRA_EXECUTABLE));
        process.setArguments({"create-preset", "--color-string", "0066ff,00ccff", "--preset-name", name, "--apply-to-light-mode"});
        if (root) {
            process.setChildProcessModifier([] {
                // Drops supplementary groups, then the group, then the user; the user comes last
                // because setgid needs the privileges setuid gives up. Exit code 126 shows a
                // failed switch.
                if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
                    ::_exit(126);
            });
        }
        process.start();
        VivraRun run;
        EXPECT_TRUE(process.waitForFinished(30000));
        run.exitCode = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    };

    const VivraRun saved = createAsUser("Sea");
    EXPECT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    // Nothing was written to the shared folder; the one preset went to the user's own folder.
    EXPECT_EQ(QDir(shared).entryList({"*.plist"}, QDir::Files), QStringList());
    EXPECT_EQ(QDir(own).entryList({"*.plist"}, QDir::Files).size(), 1);

    // Now the user's own folder is someone else's too.
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(own));
    // As root, the user's own folder now belongs to root; otherwise it loses write permission.
    if (root)
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 0, 0), 0);
    else
        ASSERT_TRUE(QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const VivraRun failed = createAsUser("Lake");
    EXPECT_NE(failed.exitCode, 0);
    // The error names the user's own folder as the one tried last.
    EXPECT_TRUE(failed.err.contains("in the folder " + own + ":")) << failed.err.toStdString();
    EXPECT_EQ(QDir(shared).entryList({"*.plist"}, QDir::Files), QStringList());
}

TEST(CreatePresetAction, HelpNamesEveryParameterByItsTitleAndDescriptionAndBadOptionsFail)
{
    const VivraRun help = createPreset({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The help wraps long lines.
    const QString shown = help.out.simplified();
    for (const char* text : {"Apply to Light Mode", "Apply to Dark Mode",
                             "Replace Existing Preset: Whether to replace the existing preset with the same name.",
                             "Color String: The color string in hex format. You can specify multiple colors by separating them with commas.",
                             "Preset Name"})
        EXPECT_TRUE(shown.contains(text)) << text << "\n" << help.out.toStdString();

    const VivraRun bad = createPreset({"--no-such-option"});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_FALSE(bad.err.isEmpty());
    // An unknown option saves nothing.
    EXPECT_TRUE(presetFiles().isEmpty());
}

namespace {

// The four stored preset names: home and lock screen, light and dark.
const Setting<QString>* const kStoredNames[] = {&PreferenceKeys::preset.light, &PreferenceKeys::preset.dark,
                                                &PreferenceKeys::lockPreset.light, &PreferenceKeys::lockPreset.dark};

// Every stored name resolves: none names a preset whose file is gone.
void expectEveryStoredNameResolves(const std::string& label)
{
    // A local PresetManager, separate from the shared one, looks up each stored name.
    PresetManager library;
    for (const auto* setting : kStoredNames)
        EXPECT_NE(library.lookupPreset(setting->value()), nullptr) << label << ": " << setting->key().toStdString() << " = "
                                                                   << setting->value().toStdString();
}

void clearPresetsAndNames()
{
    for (const QString& file : presetFiles())
        QFile::remove(QDir(ARVUserDefaults::definitionPath()).filePath(file));
    // Each case starts with no preset files and every preference at its default.
    ARVUserDefaults::standardUserDefaults().resetToDefaultValues();
}

} // namespace

// A replace saves the new preset, points every stored name that named a replaced preset at it,
// and only then removes the old files; presets of other titles and names of them stay.
TEST(CreatePresetAction, AReplacePointsEveryStoredNameOfAReplacedPresetAtTheNewOne)
{
    constexpr const char* kNew = "NEW";
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> presets; // id, title
        std::array<QString, 4> names;                       // light, dark, lock light, lock dark; empty: default
        bool light, dark;
        std::array<QString, 4> expected;                    // kNew: the new preset's id
        QStringList kept;
    } cases[] = {
        {"the dark preset was the one replaced", {{"old", "Same"}}, {"", "old", "", ""}, true, false,
         {kNew, kNew, "appleIntelligence", "starry"}, {}},
        {"lock screens and two old presets", {{"old1", "Same"}, {"old2", "Same"}, {"other", "Other"}},
         {"other", "", "old1", "old2"}, false, false, {"other", "starry", kNew, kNew}, {"other"}},
        {"nothing of the title", {{"other", "Other"}}, {"", "other", "", ""}, false, true,
         {"appleIntelligence", kNew, "appleIntelligence", "starry"}, {"other"}},
        {"titles differing in case or a space stay", {{"a", "same"}, {"b", "Same "}}, {"a", "b", "", ""}, false, false,
         {"a", "b", "appleIntelligence", "starry"}, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearPresetsAndNames();
        for (const auto& [id, title] : c.presets)
            VivraPresetUserDefined(id, title, {PlatformColor::fromRgb(1, 0, 0)}).saveUserPreset();
        for (std::size_t i = 0; i < 4; ++i) {
            // An empty entry leaves that name at its default.
            if (!c.names[i].isEmpty())
                kStoredNames[i]->setValue(c.names[i]);
        }

        NewPresetIntent intent;
        intent.colorString = "0066ff,00ccff";
        intent.presetName = "Same";
        intent.shouldReplaceExisting = true;
        intent.shouldApplyToLightMode = c.light;
        intent.shouldApplyToDarkMode = c.dark;
        // Runs in this process and returns the new preset's id.
        const QString id = intent.performNewPreset();

        for (std::size_t i = 0; i < 4; ++i) {
            // Stands the returned id in for kNew.
            const QString expected = c.expected[i] == QLatin1String(kNew) ? id : c.expected[i];
            EXPECT_EQ(kStoredNames[i]->value(), expected) << kStoredNames[i]->key().toStdString();
        }
        QStringList ids;
        for (const auto& preset : loadedPresets())
            ids << preset.id();
        // Expected presets: the kept ones plus the new one, compared sorted.
        QStringList expectedIds = QStringList(c.kept) << id;
        ids.sort();
        expectedIds.sort();
        EXPECT_EQ(ids.join(","), expectedIds.join(","));
        // No stored name may point at a preset whose file was removed.
        expectEveryStoredNameResolves(c.what);
    }
}

// The new preset is saved, but the names cannot be written: the old presets stay, so every stored
// name still resolves, and the action fails.
TEST(CreatePresetAction, AReplaceWhoseNamesCannotBeWrittenKeepsTheOldPresets)
{
    VivraPresetUserDefined("old", "Same", {PlatformColor::fromRgb(1, 0, 0)}).saveUserPreset();
    PreferenceKeys::preset.dark.setValue("old");
    const QString store = ARVUserDefaults::standardUserDefaults().filePath();
    ASSERT_TRUE(QFile::remove(store));
    // A folder where the preferences file should be makes writing the names fail after the new
    // preset is saved.
    ASSERT_TRUE(QDir().mkdir(store));

    NewPresetIntent intent;
    intent.colorString = "0066ff,00ccff";
    intent.presetName = "Same";
    intent.shouldReplaceExisting = true;
    intent.shouldApplyToLightMode = true;
    EXPECT_THROW(intent.performNewPreset(), std::runtime_error);
    ASSERT_TRUE(QDir(store).removeRecursively());
    // The old preset's file is still there, so the dark name that points at it still resolves.
    EXPECT_TRUE(QFile::exists(QDir(ARVUserDefaults::definitionPath()).filePath("old.plist")));
}

// Another user owns a "Same" in the folder open to all (mode 1777): replacing this user's "Same"
// fails before anything changes, naming that file and why, one run or twenty at once.
TEST(CreatePresetAction, AReplaceThatCannotRemoveAnotherUsersPresetChangesNothing)
{
    if (const QString why = platform::testing::MultiUserBus::cannotSwitchUser(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    using platform::testing::OtherUserRun;
    const QString sandbox = platform::testing::sandboxPath();
    const QString shared = sandbox + "/var/jb/Library/Aurivane/Presets";
    ASSERT_TRUE(QDir().mkpath(shared));
    // Mode 01777: anyone may create files, and the sticky bit keeps others from removing files
    // they do not own.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_TRUE(OtherUserRun::letEveryoneReach(shared));
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        ASSERT_EQ(::chown(QFile::encodeName(sandbox + "/" + sub).constData(), OtherUserRun::kOtherUserId, OtherUserRun::kOtherUserId), 0);
    QFile theirs(QDir(shared).filePath("theirs.plist"));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write(VivraPresetUserDefined("theirs", "Same", {PlatformColor::fromRgb(1, 0, 0)}).encode());
    theirs.close();
    // The "Same" preset now belongs to a third user, so the other user cannot remove it.
    ASSERT_EQ(::chown(QFile::encodeName(theirs.fileName()).constData(), OtherUserRun::kThirdUserId, OtherUserRun::kThirdUserId), 0);

    const auto startAsOtherUser = [](const QStringList& options) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(VIVRA_EXECUTABLE));
        process->setArguments(QStringList{"create-preset", "--color-string", "0066ff,00ccff", "--preset-name", "Same"} + options);
        process->setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(OtherUserRun::kOtherUserId) != 0 || ::setuid(OtherUserRun::kOtherUserId) != 0)
                ::_exit(126);
        });
        process->start();
        return process;
    };
    const auto folderContent = [&] {
        QStringList content;
        for (const QString& name : QDir(shared).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(QDir(shared).filePath(name));
            content << name + ":" + (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
        }
        return content;
    };

    // The other user's first run saves its own "Same" and applies it to dark mode. The folder then
    // holds two files.
    auto mine = startAsOtherUser({"--apply-to-dark-mode"});
    ASSERT_TRUE(mine->waitForFinished(30000));
    ASSERT_EQ(mine->exitCode(), 0) << mine->readAllStandardError().toStdString();
    const QStringList before = folderContent();
    ASSERT_EQ(before.size(), 2);
    const QString store = storeFile();
    ASSERT_TRUE(store.contains("darkPreset=glowmesh-generated-")) << store.toStdString();

    // One run and then twenty at once must each fail with exit 1, leaving the folder and the
    // preferences exactly as before.
    for (const int processes : {1, 20}) {
        SCOPED_TRACE(testing::Message() << processes << " at once");
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < processes; ++i)
            runs.push_back(startAsOtherUser({"--replace-existing", "--apply-to-light-mode"}));
        for (auto& run : runs) {
            ASSERT_TRUE(run->waitForFinished(60000));
            EXPECT_EQ(run->exitCode(), 1);
            const QString err = QString::fromUtf8(run->readAllStandardError());
            EXPECT_TRUE(err.contains("could not remove the preset file theirs.plist from the folder " + shared + ": another user owns it"))
                << err.toStdString();
            EXPECT_TRUE(run->readAllStandardOutput().isEmpty());
        }
        EXPECT_EQ(folderContent(), before);
        EXPECT_EQ(storeFile(), store);
    }
}

// Another program holds the presets folder's lock and never lets go (stopped mid-save, or any
// user who can read the folder): the action says once that it waits, then fails naming the
// folder, at its real bound.
TEST(CreatePresetAction, AHeldFolderLockEndsTheActionWithAClearErrorWithinItsBound)
{
    const QString folder = QDir::cleanPath(ARVUserDefaults::definitionPath());
    // Held by this test for its whole run, so the action can never take the lock.
    const PresetFolderLock otherProgram;
    ASSERT_TRUE(otherProgram.isHeld());
    const QString before = storeFile();

    // The 10 s bound and room for a sanitized start on a loaded machine; a wait without bound fails.
    const VivraRun run = runVivra({"create-preset", "--color-string", "0066ff,00ccff", "--apply-to-light-mode"}, 40000);
    ASSERT_TRUE(endedOnItsOwn(run));
    EXPECT_EQ(run.exitCode, 1);
    // The waiting message appears exactly once, not once per retry.
    EXPECT_EQ(run.err.count("Waiting for another program that saves presets in the folder " + folder), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("another program is saving presets in the folder " + folder + " and has not finished within 10 s"))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(presetFiles().isEmpty());
    EXPECT_EQ(storeFile(), before);
}
