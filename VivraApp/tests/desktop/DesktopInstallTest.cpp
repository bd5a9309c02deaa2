// An install into a prefix of the user's choice: the desktop entries name the executables where
// they were installed, and the desktop's opener starts the installed handler with a link.
#include "../CreatePresetAnswers.h"
#include "DesktopSession.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/PrivateDisplay.h"
#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

using platform::testing::waitUntil;

namespace {

// The value of key in a desktop entry's main group, as written.
QString entryValue(const QString& file, const QString& key)
{
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

// The opener with link in environment; waits for the settings application's answer to request,
// which ends the work whether or not the opener waits for its handler (gio does not).
void openAndAwaitAnswer(const QProcessEnvironment& environment, const QString& link, const QString& request)
{
    CreatePresetAnswers answers;
    QProcess opener;
    opener.setProcessEnvironment(environment);
    platform::testing::endWithThisProcess(opener);
    opener.start(QStringLiteral("xdg-open"), {link + QStringLiteral("&request=") + request});
    // An opener that failed ends the wait too; the guard only keeps a handler that never answers
    // from holding the test for ever.
    waitUntil([&] {
        return answers.received().contains(request) || (opener.state() == QProcess::NotRunning && opener.exitCode() != 0);
    }, std::chrono::seconds(240));
    ASSERT_TRUE(answers.received().contains(request)) << opener.readAllStandardError().toStdString();
    EXPECT_EQ(answers.received().value(request), QString()) << "saved";
    ASSERT_TRUE(opener.state() == QProcess::NotRunning || opener.waitForFinished(240000)) << "xdg-open still runs";
    EXPECT_EQ(opener.exitCode(), 0) << opener.readAllStandardError().toStdString();
}

void endTheHandler()
{
    if (const qint64 handler = desktop::instancePid()) {
        ::kill(pid_t(handler), SIGTERM);
        EXPECT_TRUE(waitUntil([] { return !desktop::instanceRuns(); }, std::chrono::seconds(30)));
    }
}

} // namespace

TEST(DesktopInstall, EntriesNameTheProgramsOfThePrefixAndTheInstalledHandlerOpensLinks)
{
    platform::testing::PrivateDisplay display;
    ASSERT_TRUE(display.start()) << display.error().toStdString();
    const struct {
        const char* folder;
        bool gnome;
        const char* quote; // around the program in Exec
    } cases[] = {
        {"prefix", false, ""},
        // xdg-open alone cannot start a program from there; the desktop's gio can.
        {"my prefix", true, "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString prefix = platform::testing::sandboxPath() + QLatin1Char('/') + QLatin1String(c.folder);
        QProcess install;
        install.start(QStringLiteral(VIVRA_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(VIVRA_BUILD_DIR),
                                                           QStringLiteral("--prefix"), prefix});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

        for (const char* program : {"vivra", "huecatch"}) {
            SCOPED_TRACE(program);
            const QString entry = prefix + QStringLiteral("/share/applications/%1.desktop").arg(QLatin1String(program));
            const QString installed = prefix + QStringLiteral("/bin/") + QLatin1String(program);
            EXPECT_EQ(entryValue(entry, QStringLiteral("Exec")),
                      QLatin1String(c.quote) + installed + QLatin1String(c.quote) + QStringLiteral(" %u"));
            EXPECT_TRUE(QFileInfo(installed).isExecutable());
            // Runs from there with the libraries installed beside it.
            QProcess help;
            help.start(installed, {QStringLiteral("--help")});
            ASSERT_TRUE(help.waitForFinished(30000));
            EXPECT_EQ(help.exitCode(), 0) << help.readAllStandardError().toStdString();
            EXPECT_TRUE(help.readAllStandardOutput().contains("Usage:"));
        }
        EXPECT_EQ(entryValue(prefix + QStringLiteral("/share/applications/vivra.desktop"), QStringLiteral("MimeType")),
                  QStringLiteral("x-scheme-handler/glowmesh;"));

        // The desktop's opener, with the prefix among the data folders and the entry as the
        // user's choice for the scheme.
        QProcessEnvironment environment = desktop::environmentWithDisplay(display.name());
        if (c.gnome)
            environment = desktop::withGnomeDesktop(environment);
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share"));
        QProcess choose;
        choose.setProcessEnvironment(environment);
        choose.start(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QStringLiteral("vivra.desktop"),
                                                  QStringLiteral("x-scheme-handler/glowmesh")});
        ASSERT_TRUE(choose.waitForFinished(30000));
        ASSERT_EQ(choose.exitCode(), 0) << choose.readAllStandardError().toStdString();

        const QString title = QStringLiteral("Installed in ") + QLatin1String(c.folder);
        openAndAwaitAnswer(environment,
                           QStringLiteral("glowmesh://create-preset/?name=%1&colors=0066ff,00ccff")
                               .arg(QString::fromLatin1(QUrl::toPercentEncoding(title))),
                           QStringLiteral("install%1").arg(c.gnome ? 1 : 0));
        EXPECT_EQ(desktop::homePresetTitle(), title);
        const qint64 handler = desktop::instancePid();
        ASSERT_NE(handler, 0);
        EXPECT_EQ(desktop::executableOf(handler), QFileInfo(prefix + QStringLiteral("/bin/vivra")).canonicalFilePath());
        endTheHandler();
    }
}

// A build folder whose path holds a space: its entry quotes the program, register-handler refuses
// where xdg-open would read the entry itself, and where the desktop's opener reads quotes, links
// open the build's vivra.
TEST(DesktopInstall, TheBuildsEntryFromAFolderWithASpaceOpensLinksWhereTheOpenerReadsIt)
{
    const QString build = platform::testing::sandboxPath() + QStringLiteral("/my build");
    ASSERT_TRUE(QDir().mkpath(build + QStringLiteral("/bin")));
    ASSERT_TRUE(QFile::link(QStringLiteral(VIVRA_EXECUTABLE), build + QStringLiteral("/bin/vivra")));
    const QString entry = build + QStringLiteral("/share/applications/vivra.desktop");
    QProcess generate;
    generate.start(QStringLiteral(VIVRA_CMAKE_COMMAND),
                   {QStringLiteral("-DTEMPLATE=" VIVRA_SOURCE_DIR "/VivraApp/app/vivra.desktop.in"),
                    QStringLiteral("-DPROGRAM=") + build + QStringLiteral("/bin/vivra"), QStringLiteral("-DOUTPUT=") + entry,
                    QStringLiteral("-P"), QStringLiteral(VIVRA_SOURCE_DIR "/cmake/DesktopEntry.cmake")});
    ASSERT_TRUE(generate.waitForFinished(30000));
    ASSERT_EQ(generate.exitCode(), 0) << generate.readAllStandardError().toStdString();
    EXPECT_EQ(entryValue(entry, QStringLiteral("Exec")), QLatin1Char('"') + build + QStringLiteral("/bin/vivra\" %u"));

    platform::testing::PrivateDisplay display;
    ASSERT_TRUE(display.start()) << display.error().toStdString();
    const QProcessEnvironment plain = desktop::environmentWithDisplay(display.name());
    const auto registerHandler = [&](const QProcessEnvironment& environment) {
        QProcess registration;
        registration.setProcessEnvironment(environment);
        registration.start(QStringLiteral(VIVRA_SOURCE_DIR "/scripts/register-handler"), {build});
        registration.waitForFinished(30000);
        return std::pair{registration.exitCode(), QString::fromUtf8(registration.readAllStandardError())};
    };
    const QString choices = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");

    const auto [refused, why] = registerHandler(plain);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(why.contains(QStringLiteral("the desktop's opener could not start ") + build + QStringLiteral("/bin/vivra")))
        << why.toStdString();
    EXPECT_FALSE(QFile::exists(choices)) << "nothing registered";

    const QProcessEnvironment gnome = desktop::withGnomeDesktop(plain);
    const auto [registered, said] = registerHandler(gnome);
    ASSERT_EQ(registered, 0) << said.toStdString();
    openAndAwaitAnswer(gnome, QStringLiteral("glowmesh://create-preset/?name=Spaced&colors=0066ff,00ccff"), QStringLiteral("spaced"));
    EXPECT_EQ(desktop::homePresetTitle(), QStringLiteral("Spaced"));
    EXPECT_EQ(desktop::executableOf(desktop::instancePid()), QFileInfo(QStringLiteral(VIVRA_EXECUTABLE)).canonicalFilePath());
    endTheHandler();
}
