// What `vivra` makes of its command line before anything needs a display, and Qt's own options
// reaching the application all the same.
#include "VivraProcess.h"

#include "VivraApp/SingleInstance.h"

#include "platform/testing/TestSupport.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

using platform::testing::waitUntil;

namespace {

// A session without a display: no X server or compositor to connect to.
QProcessEnvironment withoutDisplay(const char* platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (platform)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
    return environment;
}

// The event loop runs meanwhile, so that an instance in this process answers.
VivraRun runWith(const QProcessEnvironment& environment, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VIVRA_EXECUTABLE), arguments);
    constexpr int kTimeMs = 30000;
    const bool finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::milliseconds(kTimeMs));
    return vivraRunOf(process, finished, kTimeMs);
}

} // namespace

TEST(LaunchArguments, UnknownOptionsAreRefusedWithoutADisplay)
{
    struct Case { QStringList arguments; const char* stderrHas; };
    const Case cases[] = {
        {{"--bogus"}, "Unknown option: --bogus"},
        {{"-x"}, "Unknown option: -x"},
        {{"-reverse", "--bogus"}, "Unknown option: --bogus"},
        {{"-platform", "xcb", "-x"}, "Unknown option: -x"},
        {{"--style=Fusion", "-stylesheet", "a.qss", "bogus-command"}, "Unknown command: bogus-command"},
        {{"glowmesh://navigate/more", "-qwindowtitle", "T", "--bogus"}, "Unexpected argument: --bogus"},
        {{"-style"}, "Missing value after -style"},
        {{"--platform"}, "Missing value after --platform"},
    };
    for (const char* platform : {static_cast<const char*>(nullptr), "xcb"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((QStringLiteral("QT_QPA_PLATFORM=%1 vivra ").arg(QString::fromLatin1(platform)) + c.arguments.join(' ')).toStdString());
            const VivraRun run = runWith(withoutDisplay(platform), c.arguments);
            EXPECT_TRUE(endedOnItsOwn(run));
            EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.stderrHas))) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: vivra"))) << run.err.toStdString();
        }
    }
    // Help among Qt's options needs no display either.
    const VivraRun help = runWith(withoutDisplay(nullptr), {"-reverse", "--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("Usage: vivra"))) << help.out.toStdString();
}

TEST(LaunchArguments, QtOptionsReachTheApplication)
{
    SingleInstance first;
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QList<QUrl> received;
    QObject::connect(&first, &SingleInstance::urlReceived, [&](const QUrl& url) { received.append(url); });

    // Without a display, only the platform named on the command line lets the application start.
    const QStringList arguments{"-platform", "offscreen", "-reverse", "--style", "Fusion", "-stylesheet=none.qss",
                                "-qwindowgeometry", "400x800", "--qwindowtitle", "Title", "glowmesh://navigate/more"};
    const VivraRun run = runWith(withoutDisplay("xcb"), arguments);
    EXPECT_TRUE(endedOnItsOwn(run));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(received, QList<QUrl>{QUrl("glowmesh://navigate/more")});
}
