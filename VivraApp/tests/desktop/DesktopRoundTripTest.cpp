// The newcomer's round trip through the desktop's real opener: the build's vivra registered as
// the handler of glowmesh: links the way scripts/run registers it, huecatch's Post reaching the
// running vivra, and the home screen's restart bringing vivra back on the page it asked for.
// The session is a desktop session's, whose opener (gio) reads quoted entries, so the round trip
// holds for a checkout in any folder, one whose path has a space included.
#include "DesktopSession.h"

#include "platform/HomeScreenService.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/PrivateDisplay.h"
#include "platform/testing/TestSupport.h"

#include "shared/ARVUserDefaults.h"
#include "shared/ARVUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <unistd.h>

using platform::testing::waitUntil;

namespace {

// A program the test starts, ended with the test.
std::unique_ptr<QProcess> launch(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    platform::testing::endWithThisProcess(*process);
    process->start(program, arguments);
    return process;
}

QVariantMap homeScreenState()
{
    namespace hs = platform::homescreen;
    const QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(hs::kServiceName), QString::fromLatin1(hs::kObjectPath),
                                                             QStringLiteral("xy.halcyra.HomeScreen.Control"), QStringLiteral("State"));
    const QDBusReply<QVariantMap> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.isValid() ? reply.value() : QVariantMap();
}

QString photoWithTwoColours()
{
    QImage image(120, 80, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 60, 80, QColor(0x00, 0x66, 0xff));
    painter.fillRect(60, 0, 60, 80, QColor(0xff, 0xcc, 0x00));
    painter.end();
    const QString file = platform::testing::sandboxPath() + QStringLiteral("/photo.png");
    return image.save(file) ? file : QString();
}

} // namespace

TEST(DesktopRoundTrip, PostReachesTheRunningVivraAndARestartBringsItBackOnTheRequestedPage)
{
    platform::testing::PrivateDisplay display;
    ASSERT_TRUE(display.start()) << display.error().toStdString();
    QProcessEnvironment environment = desktop::withGnomeDesktop(desktop::environmentWithDisplay(display.name()));
    // The home screen follows the desktop's services on the test's bus, never the machine's.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));

    QProcess registration;
    registration.setProcessEnvironment(environment);
    registration.start(QStringLiteral(VIVRA_SOURCE_DIR "/scripts/register-handler"), {QStringLiteral(VIVRA_BUILD_DIR)});
    ASSERT_TRUE(registration.waitForFinished(30000));
    ASSERT_EQ(registration.exitCode(), 0) << registration.readAllStandardError().toStdString();
    // The build's handler, for the scheme and nothing else.
    const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications/vivra-build.desktop");
    QFile entryFile(entry);
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
    const QByteArray entryText = entryFile.readAll();
    EXPECT_TRUE(entryText.contains(QStringLiteral("\nExec=%1 %u\n").arg(desktop::execProgram(QStringLiteral(VIVRA_EXECUTABLE))).toUtf8()))
        << entryText.toStdString();
    EXPECT_TRUE(entryText.contains("\nMimeType=x-scheme-handler/glowmesh;\n")) << entryText.toStdString();
    QFile choices(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(choices.open(QIODevice::ReadOnly));
    const QByteArray chosen = choices.readAll();
    EXPECT_EQ(chosen.count('='), 1) << chosen.toStdString();
    EXPECT_TRUE(chosen.contains("x-scheme-handler/glowmesh=vivra-build.desktop")) << chosen.toStdString();

    const QString plugins = platform::testing::sandboxPath() + QStringLiteral("/plugins");
    ASSERT_TRUE(QDir().mkpath(plugins));
    std::unique_ptr<QProcess> homeScreen = launch(QStringLiteral(HOMESCREEN_EXECUTABLE),
                                                  {QStringLiteral("--plugins"), plugins, QStringLiteral("--appearance"), QStringLiteral("light")},
                                                  environment);
    std::unique_ptr<QProcess> settings = launch(QStringLiteral(VIVRA_EXECUTABLE), {}, environment);
    ASSERT_TRUE(waitUntil([] { return desktop::instanceRuns() && !homeScreenState().isEmpty(); }, std::chrono::seconds(60)))
        << settings->readAllStandardError().toStdString() << homeScreen->readAllStandardError().toStdString();
    const qint64 firstSettings = desktop::instancePid();
    EXPECT_EQ(firstSettings, settings->processId());

    // huecatch on a photo, in a desktop session: the name typed and Post pressed.
    const QString photo = photoWithTwoColours();
    ASSERT_FALSE(photo.isEmpty());
    QProcessEnvironment sheetEnvironment = environment;
    sheetEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    sheetEnvironment.insert(QStringLiteral("HUECATCH_TEST_POST_NAME"), QStringLiteral("My Sea"));
    std::unique_ptr<QProcess> sheet = launch(QStringLiteral(HUECATCH_EXECUTABLE), {photo}, sheetEnvironment);
    ASSERT_TRUE(sheet->waitForFinished(60000));
    EXPECT_EQ(sheet->exitCode(), 0) << sheet->readAllStandardError().toStdString();

    ASSERT_TRUE(waitUntil([] { return desktop::homePresetTitle() == QStringLiteral("My Sea"); }, std::chrono::seconds(30)))
        << settings->readAllStandardError().toStdString();
    EXPECT_EQ(desktop::instancePid(), firstSettings) << "the running vivra took the link";

    // Respring: the settings application asks the home screen to restart and open its page, and
    // ends itself (here first, so that the link cannot reach the leaving one).
    platform::testing::endProcess(*settings);
    ASSERT_TRUE(waitUntil([] { return !desktop::instanceRuns(); }, std::chrono::seconds(30)));
    int terminations = 0;
    ARVUtils::setTerminateHandler([&] { ++terminations; });
    ARVUtils::performClearExitWithURL(QUrl(QStringLiteral("glowmesh://navigate/more")));
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }, std::chrono::seconds(30)));
    ARVUtils::setTerminateHandler(nullptr);

    ASSERT_TRUE(waitUntil([&] {
        const qint64 pid = desktop::instancePid();
        return pid != 0 && pid != firstSettings && desktop::instancePage() == QStringLiteral("more");
    }, std::chrono::seconds(60)))
        << homeScreen->readAllStandardError().toStdString();
    const QVariantMap state = homeScreenState();
    EXPECT_EQ(state.value(QStringLiteral("pid")).toLongLong(), homeScreen->processId()) << "restarted in place";
    EXPECT_EQ(state.value(QStringLiteral("openedUrls")).toStringList(), QStringList{QStringLiteral("glowmesh://navigate/more")});
    EXPECT_EQ(desktop::executableOf(desktop::instancePid()), QFileInfo(QStringLiteral(VIVRA_EXECUTABLE)).canonicalFilePath());

    // The vivra the opener started is this test's to end.
    ::kill(pid_t(desktop::instancePid()), SIGTERM);
    EXPECT_TRUE(waitUntil([] { return !desktop::instanceRuns(); }, std::chrono::seconds(30)));
    platform::testing::endProcess(*homeScreen);
}

// Post while no vivra runs: the opener starts one, which takes the link and leaves the opener's
// process session, so huecatch hears how it went and ends, and vivra stays. A save that fails
// inside vivra reaches huecatch with vivra's reason.
TEST(DesktopRoundTrip, PostWithVivraNotRunningEndsWithItsOutcomeAndLeavesVivraInASessionOfItsOwn)
{
    platform::testing::PrivateDisplay display;
    ASSERT_TRUE(display.start()) << display.error().toStdString();
    const QProcessEnvironment environment = desktop::withGnomeDesktop(desktop::environmentWithDisplay(display.name()));
    QProcess registration;
    registration.setProcessEnvironment(environment);
    registration.start(QStringLiteral(VIVRA_SOURCE_DIR "/scripts/register-handler"), {QStringLiteral(VIVRA_BUILD_DIR)});
    ASSERT_TRUE(registration.waitForFinished(30000));
    ASSERT_EQ(registration.exitCode(), 0) << registration.readAllStandardError().toStdString();

    const QString photo = photoWithTwoColours();
    ASSERT_FALSE(photo.isEmpty());
    const auto post = [&](const QString& name) {
        QProcessEnvironment sheetEnvironment = environment;
        sheetEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        sheetEnvironment.insert(QStringLiteral("HUECATCH_TEST_POST_NAME"), name);
        return launch(QStringLiteral(HUECATCH_EXECUTABLE), {photo}, sheetEnvironment);
    };

    ASSERT_FALSE(desktop::instanceRuns());
    std::unique_ptr<QProcess> sheet = post(QStringLiteral("Cold Start"));
    const pid_t sheetSession = ::getsid(pid_t(sheet->processId()));
    ASSERT_TRUE(sheet->waitForFinished(15000)) << "huecatch still runs after 15 s";
    EXPECT_EQ(sheet->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sheet->exitCode(), 0) << sheet->readAllStandardError().toStdString();
    // Answered once saved and chosen for the home screen: nothing left to wait for.
    EXPECT_EQ(desktop::homePresetTitle(), QStringLiteral("Cold Start"));
    const qint64 started = desktop::instancePid();
    ASSERT_NE(started, 0) << "the vivra the opener started runs on";
    EXPECT_EQ(desktop::executableOf(started), QFileInfo(QStringLiteral(VIVRA_EXECUTABLE)).canonicalFilePath());
    EXPECT_EQ(::getsid(pid_t(started)), pid_t(started)) << "it leads a session of its own";
    EXPECT_NE(::getsid(pid_t(started)), ::getsid(0));
    EXPECT_NE(::getsid(pid_t(started)), sheetSession);

    // Again from nothing, now with plain files where the presets folders should be.
    ::kill(pid_t(started), SIGTERM);
    ASSERT_TRUE(waitUntil([] { return !desktop::instanceRuns(); }, std::chrono::seconds(30)));
    const QString folder = ARVUserDefaults::definitionPath();
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Aurivane/Presets");
    for (const QString& path : {folder, fallback}) {
        QDir(path).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile blocker(path);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    sheet = post(QStringLiteral("Nowhere"));
    ASSERT_TRUE(sheet->waitForFinished(15000)) << "huecatch still runs after 15 s";
    const QString errors = QString::fromUtf8(sheet->readAllStandardError());
    EXPECT_EQ(sheet->exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("huecatch: Vivra could not save the preset: "))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(fallback)) << "vivra's reason names the folder: " << errors.toStdString();

    if (const qint64 pid = desktop::instancePid()) {
        ::kill(pid_t(pid), SIGTERM);
        EXPECT_TRUE(waitUntil([] { return !desktop::instanceRuns(); }, std::chrono::seconds(30)));
    }
}
