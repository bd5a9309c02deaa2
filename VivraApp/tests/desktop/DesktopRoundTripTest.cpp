// The newcomer's round trip through the desktop's real opener: the build's vivra registered as
// the handler of glowmesh: links the way scripts/run registers it, huecatch's Post reaching the
// running vivra, and the home screen's restart bringing vivra back on the page it asked for.
#include "DesktopSession.h"
#include "PrivateDisplay.h"

#include "platform/HomeScreenService.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/TestSupport.h"

#include "shared/ARVUtils.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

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

void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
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
    PrivateDisplay display;
    ASSERT_TRUE(display.start()) << display.error().toStdString();
    QProcessEnvironment environment = desktop::environmentWithDisplay(display.name());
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
    EXPECT_TRUE(entryText.contains("\nExec=" VIVRA_EXECUTABLE " %u\n")) << entryText.toStdString();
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
    end(*settings);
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
    end(*homeScreen);
}
