// The share target and the settings application agree on what a create-preset link may hold: the
// sheet sends what the application keeps and refuses, with its reason, what it would throw away.
#include "VivraProcess.h"

#include "shared/VivraBusName.h"

#include "platform/UserDefaults.h"
#include "platform/testing/PrivateTmpfs.h"
#include "platform/testing/TestSupport.h"

#include "shared/ARVUserDefaults.h"
#include "shared/VivraPresetUserDefined.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QDataStream>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::testing::sandboxPath;
using platform::testing::waitUntil;

namespace {

int presetsTitled(const QString& title)
{
    loadUserPresets();
    int count = 0;
    for (const VivraPresetUserDefined& preset : VivraPresetUserDefined::allCases())
        count += preset.title() == title ? 1 : 0;
    return count;
}

// The desktop's opener running body (a shell script; $1 is the link), first on PATH.
QProcessEnvironment environmentWithOpener(const QString& body)
{
    const QString bin = sandboxPath() + "/bin";
    QDir().mkpath(bin);
    QFile opener(bin + "/xdg-open");
    if (opener.open(QIODevice::WriteOnly)) {
        opener.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        opener.close();
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("PATH", bin + ":" + environment.value("PATH"));
    environment.remove("HUECATCH_TEST_OPENED_LINKS");
    return environment;
}

// As a handler registered for the scheme would run it: the link goes to the running application.
QProcessEnvironment environmentWithOpenerRunningVivra()
{
    return environmentWithOpener(QStringLiteral("exec '%1' \"$@\"").arg(VIVRA_EXECUTABLE));
}

// Plain files where both presets folders would be made: no preset can be saved. Before vivra
// starts, which makes its folder on the way.
void blockPresetsFolders()
{
    const QString folder = ARVUserDefaults::definitionPath();
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Aurivane/Presets";
    for (const QString& path : {folder, fallback}) {
        QDir(path).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile blocker(path);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
}

bool instanceRuns()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(QString::fromLatin1(VivraBusName::kServiceName));
}

// What a Post came to: huecatch's status and words, and what the presets folder and the
// preferences file hold afterwards.
struct Posted {
    int exitCode = -1;
    QString errors;
    QStringList presetFiles;
    QByteArray preferences;
};

QString preferencesPath()
{
    return ARVUserDefaults::standardUserDefaults().filePath();
}

QByteArray preferencesFile()
{
    QFile file(preferencesPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Posts "Sea" from a palette link through huecatch, whose opener starts vivra. Spawned without
// QProcess, so that a forked copy of this process (PrivateTmpfs) can post too.
Posted post(const QProcessEnvironment& environment, const QString& palette)
{
    Posted posted;
    const QByteArray errorsPath = QFile::encodeName(sandboxPath() + "/huecatch-errors.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<QByteArray> texts;
    for (const QString& entry : environment.toStringList())
        texts.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    QByteArray program(HUECATCH_EXECUTABLE);
    QByteArray link = palette.toUtf8();
    char* argv[] = {program.data(), link.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        posted.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    posix_spawn_file_actions_destroy(&actions);
    QFile errors(QFile::decodeName(errorsPath));
    if (errors.open(QIODevice::ReadOnly))
        posted.errors = QString::fromUtf8(errors.readAll());
    posted.presetFiles = QDir(ARVUserDefaults::definitionPath()).entryList({"*.plist"}, QDir::Files, QDir::Name);
    posted.preferences = preferencesFile();
    return posted;
}

// The same in a private mount namespace whose tmpfs at folder prepare makes ready first.
std::optional<Posted> postOverTmpfs(const QProcessEnvironment& environment, const QString& palette, const QString& folder,
                                    const std::function<bool()>& prepare, QByteArray* preferencesBefore, QString* why)
{
    const QString result = sandboxPath() + "/posted.bin";
    const auto run = platform::testing::PrivateTmpfs::run(folder, 256 * 1024, [&] {
        if (!prepare())
            return 1;
        QFile file(result);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        QDataStream out(&file);
        out << preferencesFile();
        const Posted posted = post(environment, palette);
        out << posted.exitCode << posted.errors << posted.presetFiles << posted.preferences;
        return 0;
    });
    if (!run.mounted) {
        *why = run.why;
        return std::nullopt;
    }
    Posted posted;
    QFile file(result);
    if (run.exitCode != 0 || !file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("the post in the private mount failed (%1)").arg(run.exitCode);
        return posted;
    }
    QDataStream in(&file);
    in >> *preferencesBefore >> posted.exitCode >> posted.errors >> posted.presetFiles >> posted.preferences;
    return posted;
}

// Ends every vivra started for this test case, on a bus or not: it runs on in a session of its
// own, and without a bus nobody can ask it to end.
void endVivrasOfThisCase()
{
    endVivraOnTheBus();
    const QByteArray marker = "VIVRA_TEST_SANDBOX=" + QFile::encodeName(sandboxPath());
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || QFile::symLinkTarget("/proc/" + entry + "/exe") != QFileInfo(VIVRA_EXECUTABLE).canonicalFilePath())
            continue;
        QFile environ("/proc/" + entry + "/environ");
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace

// What Post says, with its status, and what it leaves: a preset saved and chosen, or nothing at
// all and the reason. A preset that cannot be chosen is not kept either.
TEST(ShareTargetLinks, PostReportsWhatBecameOfThePresetAndAFailureLeavesNothing)
{
    const QString presets = ARVUserDefaults::definitionPath();
    const QString config = QFileInfo(preferencesPath()).absolutePath();
    const auto fill = [&] { return platform::testing::PrivateTmpfs::fill(presets); };
    const auto writePreferences = [&](qint64 size) {
        QFile file(preferencesPath());
        const QByteArray head = "[General]\nlightPreset=inkAndWash\ndarkPreset=inkAndWash\nfiller=";
        return file.open(QIODevice::WriteOnly) && file.write(head + QByteArray(size - head.size() - 1, 'x') + "\n") == size;
    };
    const auto readOnlyPreferences = [&] {
        return writePreferences(1000)
            && ::mount(nullptr, QFile::encodeName(config).constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                       nullptr)
            == 0;
    };
    const QString noBus = "unix:path=" + sandboxPath() + "/no-bus";
    const QString palette = "https://colorhunt.co/palette/ffeedd1a2b3c";
    const struct {
        const char* what;
        QString palette;
        QString tmpfs; // a private tmpfs here, made ready by prepare; none when empty
        std::function<bool()> prepare;
        bool busless;
        int exitCode;
        QString words; // what huecatch says; nothing at all when empty
    } cases[] = {
        {"saved and chosen", palette, {}, [&] { return writePreferences(1000); }, false, 0, {}},
        {"no colours", "https://colorhunt.co/palette/", {}, [&] { return writePreferences(1000); }, false, 1,
         "huecatch: No colors to post.\n"},
        {"full folder", palette, presets, fill, false, 1, "huecatch: Vivra could not save the preset: could not write the preset file "},
        {"preferences over the limit", palette, {}, [&] { return writePreferences(platform::UserDefaults::kMaxFileSize + 1); }, false, 1,
         "huecatch: Vivra could not choose the preset for the home screen, so it did not keep it: could not write the preferences file "
             + preferencesPath() + ": it is larger than 1048576 bytes\n"},
        {"read-only preferences folder", palette, config, readOnlyPreferences, false, 1,
         "huecatch: Vivra could not choose the preset for the home screen, so it did not keep it: could not write the preferences file "
             + preferencesPath() + ": its folder " + config + " cannot be written: Read-only file system\n"},
        {"no session bus, full folder", palette, presets, fill, true, 1,
         "huecatch: The preset was not saved: xdg-open ended with status 1: Vivra could not save the preset: could not write the "
         "preset file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment environment = environmentWithOpenerRunningVivra();
        environment.insert("HUECATCH_TEST_POST_NAME", "Sea");
        if (c.busless)
            environment.insert("DBUS_SESSION_BUS_ADDRESS", noBus);
        QByteArray before;
        std::optional<Posted> posted;
        QString why;
        if (c.tmpfs.isEmpty()) {
            ASSERT_TRUE(c.prepare());
            before = preferencesFile();
            posted = post(environment, c.palette);
        } else {
            posted = postOverTmpfs(environment, c.palette, c.tmpfs, c.prepare, &before, &why);
        }
        endVivrasOfThisCase();
        if (!posted) {
            GTEST_SKIP() << "no private mount namespace here: " << why.toStdString();
        }
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_EQ(posted->exitCode, c.exitCode) << posted->errors.toStdString();
        if (c.words.isEmpty()) {
            EXPECT_FALSE(posted->errors.contains("huecatch:")) << posted->errors.toStdString();
            ASSERT_EQ(posted->presetFiles.size(), 1);
            const QString id = posted->presetFiles.first().chopped(int(strlen(".plist")));
            EXPECT_TRUE(posted->preferences.contains("Preset=" + id.toUtf8())) << posted->preferences.toStdString();
        } else {
            EXPECT_TRUE(posted->errors.contains(c.words)) << posted->errors.toStdString();
            EXPECT_TRUE(posted->presetFiles.isEmpty()) << posted->presetFiles.join(' ').toStdString();
            EXPECT_EQ(posted->preferences, before);
        }
        QFile::remove(preferencesPath());
        for (const QString& file : QDir(presets).entryList({"*.plist"}, QDir::Files))
            QFile::remove(QDir(presets).filePath(file));
    }
}

// A link with no valid colour is refused as the command line refuses it, and saves nothing; the
// vivra it started ends with that outcome.
TEST(ShareTargetLinks, ALinkWithoutAValidColourIsRefused)
{
    const VivraRun run = runVivra({"glowmesh://create-preset/?name=Sea&colors=zz,qq&request=0123456789abcdef"});
    endVivrasOfThisCase();
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith("Invalid color string.\n")) << run.err.toStdString();
    EXPECT_EQ(presetsTitled("Sea"), 0);
}

// A preset the running application cannot save: the sheet hears why, from the application.
TEST(ShareTargetLinks, ASaveThatFailsInTheApplicationReachesTheSheetWithItsReason)
{
    ASSERT_NO_FATAL_FAILURE(blockPresetsFolders());
    RunningVivra app;
    ASSERT_TRUE(waitUntil(instanceRuns, std::chrono::seconds(30))) << app.process().readAllStandardError().toStdString();
    QProcessEnvironment environment = environmentWithOpenerRunningVivra();
    environment.insert("HUECATCH_TEST_POST_NAME", "Nowhere");
    QProcess huecatch;
    huecatch.setProcessEnvironment(environment);
    huecatch.start(QStringLiteral(HUECATCH_EXECUTABLE), {"https://colorhunt.co/palette/ffeedd1a2b3c"});
    ASSERT_TRUE(huecatch.waitForFinished(60000));
    const QString errors = QString::fromUtf8(huecatch.readAllStandardError());
    EXPECT_EQ(huecatch.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("huecatch: Vivra could not save the preset: could not write the preset file")) << errors.toStdString();
    EXPECT_TRUE(app.ownsTheBus());
}

// An opener that returns at once (gio, the route for a build folder with a space) leaves vivra
// without a reader of its output: the reason of its failed save still reaches the sheet.
TEST(ShareTargetLinks, AFailedSaveReachesTheSheetThroughAnOpenerThatReturnsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(blockPresetsFolders());
    ASSERT_FALSE(instanceRuns());
    QProcessEnvironment environment = environmentWithOpener(QStringLiteral("'%1' \"$1\" &\nexit 0").arg(VIVRA_EXECUTABLE));
    environment.insert("HUECATCH_TEST_POST_NAME", "Nowhere");
    QProcess huecatch;
    huecatch.setProcessEnvironment(environment);
    huecatch.start(QStringLiteral(HUECATCH_EXECUTABLE), {"https://colorhunt.co/palette/ffeedd1a2b3c"});
    // A person waits this long at most; a generous bound, not a measure of speed.
    const bool ended = huecatch.waitForFinished(15000);
    const QString errors = QString::fromUtf8(huecatch.readAllStandardError());
    EXPECT_TRUE(ended) << "huecatch still runs after 15 s";
    EXPECT_EQ(huecatch.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("huecatch: Vivra could not save the preset: could not write the preset file")) << errors.toStdString();
    EXPECT_TRUE(waitUntil(instanceRuns, std::chrono::seconds(30))) << "the vivra the opener started runs on";
    endVivraOnTheBus();
    if (!ended) {
        huecatch.kill();
        huecatch.waitForFinished();
    }
}

TEST(ShareTargetLinks, TheSheetSendsWhatTheApplicationKeepsAndRefusesTheRest)
{
    RunningVivra app;
    ASSERT_TRUE(waitUntil([] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QString::fromLatin1(VivraBusName::kServiceName));
    }, std::chrono::seconds(30))) << app.process().readAllStandardError().toStdString();

    QProcessEnvironment environment = environmentWithOpenerRunningVivra();

    // "é" takes six characters in the link and the request token 25: with 669 of them and five
    // letters the link is as long as the application takes.
    const QString longest = QString(669, u'é') + "aaaaa";
    const struct {
        QString name;
        bool kept;
        const char* refusal;
    } cases[] = {
        {longest, true, ""},
        {longest + "a", false, "4097 characters long; Vivra opens links of at most 4096"},
        {"tab\tX", true, ""},
        {"cr\rX", false, "it holds the character U+000d at position 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.left(8).toStdString());
        environment.insert("HUECATCH_TEST_POST_NAME", c.name);
        QProcess huecatch;
        huecatch.setProcessEnvironment(environment);
        huecatch.start(QStringLiteral(HUECATCH_EXECUTABLE), {"https://colorhunt.co/palette/ffeedd1a2b3c"});
        ASSERT_TRUE(huecatch.waitForFinished(60000));
        const QString errors = QString::fromUtf8(huecatch.readAllStandardError());
        EXPECT_EQ(huecatch.exitCode(), c.kept ? 0 : 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.refusal))) << errors.toStdString();
        // The opener returned after the application had handled the link.
        EXPECT_EQ(presetsTitled(c.name), c.kept ? 1 : 0);

        // What the sheet refused, the application throws away too.
        if (!c.kept) {
            const QString link = "glowmesh://create-preset/?name=" + QString::fromLatin1(QUrl::toPercentEncoding(c.name))
                + "&colors=1a2b3c,ffeedd&request=0123456789abcdef";
            const VivraRun direct = runVivra({link});
            EXPECT_EQ(direct.exitCode, 0) << direct.err.toStdString();
            EXPECT_EQ(presetsTitled(c.name), 0);
        }
    }
    EXPECT_TRUE(app.ownsTheBus());
}
