/*
 * Tests that only one Vivra process holds the application's session-bus name, and that later
 * starts hand their link or a plain activation to that holder and exit, or refuse bad arguments
 * without reaching it. Some tests claim the name in-process through a SingleInstance and count its
 * urlReceived and activateRequested signals. Others start the real application and judge the
 * result by the preset it saves, found through homePresetOfEitherAppearance, or by the answers
 * CreatePresetAnswers collects. Tests that expect nobody to be running, such as
 * ForwardingWithNobodyRunningFails, only pass when no earlier instance still owns the name.
 */
#include "CreatePresetAnswers.h"
#include "VivraProcess.h"

#include "VivraApp/SingleInstance.h"

#include "platform/BusCaller.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/MultiUserBus.h"
#include "platform/testing/TestSupport.h"

#include "shared/PreferenceKeys.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

using platform::testing::waitUntil;

namespace {

// "Running" means the bus daemon reports the service name as registered, not that some process
// exists.
bool instanceRuns()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(QString::fromLatin1(VivraBusName::kServiceName));
}

// The pattern is anchored: "glowmesh-generated-0a1b2c3d" matches, but uppercase hex digits or a
// suffix of seven or nine digits do not.
const QRegularExpression kGeneratedId("^glowmesh-generated-[0-9a-f]{8}$");

// The light preference is checked before the dark one, and the first generated name wins. The
// result is nullopt when neither preference names a generated preset.
std::optional<VivraPresetUserDefined> homePresetOfEitherAppearance()
{
    // This runs on every call because the tests poll this function while another process writes
    // the presets.
    loadUserPresets();
    // Both appearances are checked because the test does not know which one the created preset
    // became home for.
    for (const QString& name : {PreferenceKeys::preset.light.value(), PreferenceKeys::preset.dark.value()}) {
        if (kGeneratedId.match(name).hasMatch())
            return VivraPresetUserDefined::fromRawValue(name);
    }
    return std::nullopt;
}

} // namespace

TEST(SingleInstance, ASecondVivraForwardsItsLinkToTheFirstAndExits)
{
    SingleInstance first;
    // The test must own the name itself, so the processes started below find it taken and act as
    // secondaries.
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QList<QUrl> received;
    // Every forwarded URL is recorded, so a duplicate delivery shows up as a size other than 1
    // below.
    QObject::connect(&first, &SingleInstance::urlReceived, [&](const QUrl& url) { received.append(url); });

    std::unique_ptr<QProcess> second(startVivra({"glowmesh://create-preset/?name=My%20Sea&colors=0066ff,00ccff"}));
    // A second process that stayed running as a primary of its own would fail this 30-second wait.
    ASSERT_TRUE(waitUntil([&] { return second->state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), QUrl("glowmesh://create-preset/?name=My%20Sea&colors=0066ff,00ccff"));
    // The link keeps its encoded form in transit and decodes as usual: "My%20Sea" becomes "My
    // Sea".
    EXPECT_EQ(received.first().query(QUrl::FullyDecoded), "name=My Sea&colors=0066ff,00ccff");

    int activations = 0;
    QObject::connect(&first, &SingleInstance::activateRequested, [&] { ++activations; });
    // With no arguments, the second start sends only an activation, which is counted apart from
    // links.
    std::unique_ptr<QProcess> plain(startVivra({}));
    ASSERT_TRUE(waitUntil([&] { return plain->state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
    EXPECT_EQ(plain->exitCode(), 0);
    EXPECT_EQ(activations, 1) << "a second plain start brings the first to the front";
}

TEST(SingleInstance, ArgumentsAreParsedBeforeAnythingReachesTheRunningInstance)
{
    SingleInstance first;
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    int heard = 0;
    QObject::connect(&first, &SingleInstance::urlReceived, [&] { ++heard; });
    // Both signals feed one counter, so any call of either kind that reaches the primary makes the
    // final check fail.
    QObject::connect(&first, &SingleInstance::activateRequested, [&] { ++heard; });

    struct Case { QStringList arguments; int exitCode; const char* stdoutHas; const char* stderrHas; };
    // Help exits 0 and prints usage on stdout; usage errors exit 2. An empty expected text always
    // matches, since every string contains the empty string.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: vivra [glowmesh://", ""},
        {{"-h"}, 0, "Usage: vivra [glowmesh://", ""},
        {{"bogus-command"}, 2, "", "Unknown command: bogus-command"},
        {{"--bogus"}, 2, "", "Unknown option: --bogus"},
        {{"https://example.org/"}, 2, "", "Not a glowmesh: link"},
        {{"glowmesh://navigate/more", "extra"}, 2, "", "Unexpected argument: extra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        std::unique_ptr<QProcess> run(startVivra(c.arguments));
        ASSERT_TRUE(waitUntil([&] { return run->state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
        const QString out = QString::fromUtf8(run->readAllStandardOutput());
        const QString err = QString::fromUtf8(run->readAllStandardError());
        EXPECT_EQ(run->exitCode(), c.exitCode) << err.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.stdoutHas))) << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.stderrHas))) << err.toStdString();
        if (c.exitCode != 0) {
            // Every refusal must also print the usage on stderr, not only the error line.
            EXPECT_TRUE(err.contains("Usage: vivra")) << "an error comes with the usage";
        }
    }
    EXPECT_EQ(heard, 0) << "nothing but a link or a plain start goes to the running instance";
}

TEST(SingleInstance, ForwardingWithNobodyRunningFails)
{
    EXPECT_FALSE(instanceRuns());
    // With no owner of the name, forwardURL must report failure rather than pretend to deliver.
    EXPECT_FALSE(SingleInstance::forwardURL(QUrl("glowmesh://navigate/more")));
}

TEST(SingleInstance, ALinkStartsTheApplicationWhenNoneRuns)
{
    // Nobody holds the name here, so the started process follows the link itself and becomes the
    // instance.
    RunningVivra app({"glowmesh://create-preset/?name=Sea&colors=0066ff,00ccff"});
    ASSERT_TRUE(waitUntil([] { return homePresetOfEitherAppearance().has_value(); }, std::chrono::seconds(30)))
        << app.process().readAllStandardError().toStdString();
    EXPECT_EQ(homePresetOfEitherAppearance()->title(), "Sea");
    EXPECT_TRUE(instanceRuns());
}

TEST(SingleInstance, ALinkOpenedWhileTheApplicationRunsReachesIt)
{
    RunningVivra app;
    ASSERT_TRUE(waitUntil(instanceRuns, std::chrono::seconds(30))) << app.process().readAllStandardError().toStdString();
    // The second run must hand its link over and exit 0, leaving the link to be saved by app.
    const VivraRun second = runVivra({"glowmesh://create-preset/?name=Forwarded&colors=ff0000,00ff00,0000ff"});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    ASSERT_TRUE(waitUntil([] { return homePresetOfEitherAppearance().has_value(); }, std::chrono::seconds(10)));
    const auto preset = homePresetOfEitherAppearance();
    EXPECT_EQ(preset->title(), "Forwarded");
    // The three colours in the link, ff0000, 00ff00 and 0000ff, must arrive as three preset
    // colours.
    EXPECT_EQ(preset->colors().size(), 3u);
    EXPECT_TRUE(app.ownsTheBus());
}

TEST(SingleInstance, AMalformedLinkIsRefusedBeforeAnythingStarts)
{
    // The port 99999 is above 65535, so the URL is invalid. The process must fail before it ever
    // claims the bus name.
    const VivraRun run = runVivra({"glowmesh://create-preset:99999/?name=A&colors=ff0000"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_FALSE(instanceRuns());
}

TEST(SingleInstance, AGlowmeshLinkOpenedByTheDesktopReachesTheRunningApplication)
{
    // What a desktop does with the installed handler: the .desktop file in the applications folder
    // and the user's default for the scheme (as `xdg-mime default` writes it); gio then opens links.
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications";
    ASSERT_TRUE(QDir().mkpath(applications));
    // QFile::copy does not overwrite an existing file, so this needs a data location where
    // vivra.desktop is not yet present.
    ASSERT_TRUE(QFile::copy(VIVRA_DESKTOP_FILE, applications + "/vivra.desktop"));
    QFile defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    // This line makes vivra.desktop the default handler for glowmesh: links.
    defaults.write("[Default Applications]\nx-scheme-handler/glowmesh=vivra.desktop\n");
    defaults.close();

    RunningVivra app;
    ASSERT_TRUE(waitUntil(instanceRuns, std::chrono::seconds(30))) << app.process().readAllStandardError().toStdString();
    // The link the share target posts for "My Sea" with two colours. gio returns once it has
    // started the handler, which hands the link on: the application's answer ends the work.
    CreatePresetAnswers answers;
    QProcess opener;
    // "request=0gio0" tags this link so its answer can be picked out among others.
    opener.start(gio, {"open", "glowmesh://create-preset/?name=My%20Sea&colors=0066ff,00ccff&request=0gio0"});
    ASSERT_TRUE(waitUntil([&] { return answers.received().contains("0gio0"); }, std::chrono::seconds(120)))
        << opener.readAllStandardError().toStdString() << app.process().readAllStandardError().toStdString();
    // An empty answer means the preset was saved; any text would be a failure message.
    EXPECT_EQ(answers.received().value("0gio0"), QString()) << "saved";
    // gio may have exited before or after the answer arrived, so both cases are accepted.
    ASSERT_TRUE(opener.state() == QProcess::NotRunning || opener.waitForFinished(120000));
    EXPECT_EQ(opener.exitCode(), 0) << opener.readAllStandardError().toStdString();

    const auto preset = homePresetOfEitherAppearance();
    ASSERT_TRUE(preset.has_value());
    EXPECT_EQ(preset->title(), "My Sea");
    EXPECT_EQ(preset->colors().size(), 2u);
    EXPECT_TRUE(app.ownsTheBus()) << "the running application took the link";
}

// On a bus that admits other users, their links and requests are refused with an error reply, not
// answered as if they had been followed.
TEST(SingleInstance, CallersOfAnotherUserAreRefusedWithAnError)
{
    using platform::testing::MultiUserBus;
    if (const QString why = MultiUserBus::cannotSwitchUser(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    MultiUserBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.why().toStdString();
    QProcess vivra;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Vivra joins the multi-user bus instead of the normal session bus.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    vivra.setProcessEnvironment(environment);
    platform::testing::endWithThisProcess(vivra);
    vivra.start(VIVRA_EXECUTABLE, {});
    const QString destination = QStringLiteral("--dest=") + VivraBusName::kServiceName;
    const QString interface = QString::fromLatin1(VivraBusName::kInterface);
    const auto call = [&](const QString& method, const QStringList& arguments, bool asOtherUser) {
        // asOtherUser selects whether bus.send places the call as the test's own user or as the
        // other user.
        return bus.send(QStringList{destination, VivraBusName::kObjectPath, interface + "." + method} + arguments, asOtherUser);
    };
    // Polling Activate as the test's own user both waits for startup and shows that the user's own
    // calls are accepted.
    ASSERT_TRUE(waitUntil([&] { return call("Activate", {}, false).exitCode == 0; }, std::chrono::seconds(30)))
        << vivra.readAllStandardError().toStdString();

    // Every method, the read-only one too; a caller that keeps calling is logged once.
    constexpr int kRepeats = 5;
    // Five rounds of three methods make 15 refused calls, yet the log check at the end expects
    // exactly one "Refused a call" line.
    for (int round = 0; round < kRepeats; ++round) {
        for (const auto& [method, arguments] : {std::pair{QString("OpenURL"), QStringList{"string:glowmesh://navigate/more"}},
                                                std::pair{QString("Activate"), QStringList{}}, std::pair{QString("Page"), QStringList{}}}) {
            SCOPED_TRACE(method.toStdString());
            const MultiUserBus::Call refused = call(method, arguments, true);
            EXPECT_NE(refused.exitCode, 0);
            EXPECT_TRUE(refused.err.contains(platform::BusCaller::kAccessDenied)) << refused.err.toStdString();
            // The Page reply contains "root" for the own user, so its absence shows nothing leaked
            // to the other user.
            EXPECT_FALSE(refused.out.contains("root")) << "no page for another user";
        }
    }
    const MultiUserBus::Call own = call("Page", {}, false);
    EXPECT_EQ(own.exitCode, 0) << own.err.toStdString();
    EXPECT_TRUE(own.out.contains("root")) << own.out.toStdString();

    vivra.terminate();
    // The process gets 5 seconds to stop after terminate before it is killed; either way it has
    // ended before its stderr is read.
    if (!vivra.waitForFinished(5000)) {
        vivra.kill();
        vivra.waitForFinished();
    }
    const QString log = QString::fromUtf8(vivra.readAllStandardError());
    EXPECT_EQ(log.count("Refused a call"), 1) << log.toStdString();
}

// Links received in normal use leave the terminal the application was started from quiet: no Qt
// warning for any of them (a signal of the bus object once was relayed, and refused, per link).
TEST(SingleInstance, ReceivedLinksPrintNoWarning)
{
    RunningVivra app;
    ASSERT_TRUE(waitUntil(instanceRuns, std::chrono::seconds(30))) << app.process().readAllStandardError().toStdString();
    CreatePresetAnswers answers;
    constexpr int kLinks = 20;
    for (int i = 0; i < kLinks; ++i) {
        // Even values of i send "navigate/root" and odd ones "navigate/more", between the
        // create-preset links.
        ASSERT_TRUE(SingleInstance::forwardURL(QUrl(i % 2 ? "glowmesh://navigate/more" : "glowmesh://navigate/root")));
        // The tags r0 to r19 are distinct, so each create-preset link leaves its own entry in
        // answers.
        const QString link = QStringLiteral("glowmesh://create-preset/?name=Sea&colors=0066ff,00ccff&request=r%1").arg(i);
        ASSERT_TRUE(SingleInstance::forwardURL(QUrl(link)));
    }
    // The wait expects exactly kLinks answers, one per create-preset link, out of 40 forwarded
    // links.
    ASSERT_TRUE(waitUntil([&] { return answers.received().size() == kLinks; }, std::chrono::seconds(60)))
        << app.process().readAllStandardError().toStdString();
    for (const QString& failure : answers.received())
        EXPECT_EQ(failure, QString());
    app.process().terminate();
    // stderr is read only after the process exits, so it covers the whole run.
    ASSERT_TRUE(app.process().waitForFinished(30000));
    const QString errors = QString::fromUtf8(app.process().readAllStandardError());
    EXPECT_FALSE(errors.contains("QDBus")) << errors.toStdString();
    // A count of zero newlines means not a single complete line reached stderr, a stricter check
    // than the absence of "QDBus".
    EXPECT_EQ(errors.count('\n'), 0) << errors.toStdString();
}
