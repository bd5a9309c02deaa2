// Presets of the machine-wide folder and of other users: seen by everyone, changed only by whoever
// may change them. What holds for a user other than the owner is checked in a copy of the test
// run as another user when the tests run as root, whom no permission stops.
#include "shared/ARVUserDefaults.h"
#include "shared/PresetFolderLock.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include "platform/testing/OtherUserRun.h"
#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using platform::testing::OtherUserRun;

namespace {

constexpr const char* kRootVariable = "VIVRA_JBROOT_PREFIX";

QString machineWideRoot()
{
    return platform::testing::sandboxPath() + QStringLiteral("/machine");
}

QString machineWideFolder()
{
    return machineWideRoot() + QStringLiteral("/Library/Aurivane/Presets");
}

// Written straight into folder, as another user's program would.
void writePreset(const QString& folder, const QString& id, const QString& title)
{
    QFile file(QDir(folder).filePath(id + QStringLiteral(".plist")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
    file.write(VivraPresetUserDefined(id, title, {{1, 0, 0, 1}, {0, 0, 1, 1}}).encode());
}

QStringList loadedIds()
{
    loadUserPresets();
    QStringList ids;
    for (const auto& preset : VivraPresetUserDefined::allCases())
        ids << preset.id();
    return ids;
}

std::string removalError(const QString& title)
{
    try {
        removableUserPresetsTitled(title);
    } catch (const PresetFileError& error) {
        return error.what();
    }
    return {};
}

// The rest of the case, run in a copy of the test as another user who finds the machine-wide
// folder where this one made it.
::testing::AssertionResult passesAsAnotherUser()
{
    QProcessEnvironment added;
    added.insert(kRootVariable, machineWideRoot());
    const OtherUserRun::Result run = OtherUserRun::runCurrentTestAsOtherUser(added);
    if (run.passed())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.output.toStdString();
}

} // namespace

TEST(PresetsOfEveryUser, TheMachineWideFolderIsReadWhereSavesGoToTheUsersOwn)
{
    std::optional<QScopeGuard<std::function<void()>>> reopen;
    if (!OtherUserRun::isCopy()) {
        ASSERT_TRUE(QDir().mkpath(machineWideFolder()));
        writePreset(machineWideFolder(), "wide", "Everyone's");
        writePreset(machineWideFolder(), "clash", "Theirs clash");
        if (::geteuid() == 0) {
            // Root's folder, open to read: the copy saves to its own.
            ASSERT_TRUE(OtherUserRun::letEveryoneReach(machineWideFolder()));
            EXPECT_TRUE(passesAsAnotherUser());
            return;
        }
        ASSERT_EQ(::chmod(QFile::encodeName(machineWideFolder()).constData(), 0555), 0);
        reopen.emplace([] { ::chmod(QFile::encodeName(machineWideFolder()).constData(), 0755); });
        qputenv(kRootVariable, machineWideRoot().toUtf8());
    }

    const QString wide = ARVUserDefaults::sharedPresetsPath();
    ASSERT_TRUE(QFile::exists(QDir(wide).filePath("wide.plist")));
    ASSERT_NE(QDir(ARVUserDefaults::definitionPath()).canonicalPath(), QDir(wide).canonicalPath()) << "saves go to the user's own folder";
    VivraPresetUserDefined("mine", "Mine", {{0, 1, 0, 1}}).saveUserPreset();
    VivraPresetUserDefined("clash", "Own clash", {{0, 1, 0, 1}}).saveUserPreset();

    // Both folders, by title; the user's own file keeps a clashing id.
    EXPECT_EQ(loadedIds(), (QStringList{"wide", "mine", "clash", "clash-clash"}));
    PresetManager library;
    const auto shared = library.lookupPreset("wide");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->title(), "Everyone's");
    EXPECT_TRUE(library.userDefinedPresetNames().contains("clash-clash"));

    const struct {
        const char* id;
        PresetAccess access;
    } cases[] = {
        {"wide", PresetAccess::readOnlyFolder},
        {"clash-clash", PresetAccess::readOnlyFolder},
        {"mine", PresetAccess::changeable},
        {"clash", PresetAccess::changeable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userPresetAccess(c.id), c.access) << c.id;

    // Planned removal names the file and why, and removes nothing.
    const std::string why = removalError("Everyone's");
    EXPECT_NE(why.find("wide.plist"), std::string::npos) << why;
    EXPECT_NE(why.find(QDir::cleanPath(wide).toStdString()), std::string::npos) << why;
    EXPECT_NE(why.find("this user cannot change the folder"), std::string::npos) << why;
    EXPECT_EQ(removableUserPresetsTitled("Mine").size(), 1u);
    EXPECT_THROW(deleteUserPresetFile("wide"), PresetFileError);
    EXPECT_TRUE(QFile::exists(QDir(wide).filePath("wide.plist")));
}

TEST(PresetsOfEveryUser, InAFolderOpenToAllOnlyTheOwnersPresetsAreChangeable)
{
    if (!OtherUserRun::isCopy()) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "an ordinary user cannot make another user's file";
        ASSERT_TRUE(QDir().mkpath(machineWideFolder()));
        ASSERT_EQ(::chmod(QFile::encodeName(machineWideFolder()).constData(), 01777), 0);
        writePreset(machineWideFolder(), "theirs", "Same");
        const QByteArray theirs = QFile::encodeName(QDir(machineWideFolder()).filePath("theirs.plist"));
        ASSERT_EQ(::chown(theirs.constData(), OtherUserRun::kThirdUserId, OtherUserRun::kThirdUserId), 0);
        ASSERT_TRUE(OtherUserRun::letEveryoneReach(machineWideFolder()));
        EXPECT_TRUE(passesAsAnotherUser());
        return;
    }

    const QString folder = ARVUserDefaults::definitionPath();
    ASSERT_EQ(QDir(folder).canonicalPath(), QDir(ARVUserDefaults::sharedPresetsPath()).canonicalPath()) << "everyone saves here";
    VivraPresetUserDefined("mine", "Same", {{0, 1, 0, 1}}).saveUserPreset();
    loadUserPresets();
    EXPECT_EQ(userPresetAccess("theirs"), PresetAccess::otherUsersFile);
    EXPECT_EQ(userPresetAccess("mine"), PresetAccess::changeable);

    const std::string why = removalError("Same");
    EXPECT_NE(why.find("theirs.plist"), std::string::npos) << why;
    EXPECT_NE(why.find("another user owns it"), std::string::npos) << why;
    EXPECT_THROW(VivraPresetUserDefined("theirs", "Renamed", {}).saveUserPreset(), PresetFileError);
    EXPECT_THROW(deleteUserPresetFile("theirs"), PresetFileError);
    EXPECT_EQ(QDir(folder).entryList({"*.plist"}, QDir::Files, QDir::Name), (QStringList{"mine.plist", "theirs.plist"}));
}

TEST(PresetFolderLockWait, AHeldLockIsWaitedForAtMostThePatienceAndTheErrorNamesTheFolder)
{
    const QString folder = QDir::cleanPath(presetsDirectoryURL().toLocalFile());
    const PresetFolderLock held;
    ASSERT_TRUE(held.isHeld());
    const struct {
        std::chrono::milliseconds patience;
        int waitNotices;
    } cases[] = {
        {PresetFolderLock::kNoWait, 0},
        // Most waits end within milliseconds: a word only once one has lasted a second.
        {std::chrono::milliseconds(50), 0},
        {PresetFolderLock::kWaitNoticeAfter * 2, 1},
    };
    for (const auto& c : cases) {
        int notices = 0;
        try {
            const PresetFolderLock second(c.patience, [&] { ++notices; });
            ADD_FAILURE() << "taken while held";
        } catch (const PresetFileError& error) {
            EXPECT_NE(std::string(error.what()).find("another program is saving presets in the folder " + folder.toStdString()),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(notices, c.waitNotices) << c.patience.count();
    }
}

TEST(PresetFolderLockWait, ALockLetGoWhileWaitedForIsTaken)
{
    std::optional<PresetFolderLock> holder;
    holder.emplace();
    ASSERT_TRUE(holder->isHeld());
    // The holder lets go once the second has said that it waits, which is not before a second.
    const auto start = std::chrono::steady_clock::now();
    const PresetFolderLock second(PresetFolderLock::kPatience, [&] {
        EXPECT_GE(std::chrono::steady_clock::now() - start, PresetFolderLock::kWaitNoticeAfter);
        holder.reset();
    });
    EXPECT_FALSE(holder.has_value());
    EXPECT_TRUE(second.isHeld());
}
