// An install into a prefix of the user's choice: the desktop entries name the executables where
// they were installed, and the desktop's opener starts the installed handler with a link.
#include "DesktopSession.h"
#include "PrivateDisplay.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace

TEST(DesktopInstall, EntriesNameTheProgramsOfThePrefixAndTheInstalledHandlerOpensLinks)
{
    const QString prefix = platform::testing::sandboxPath() + QStringLiteral("/prefix");
    QProcess install;
    install.start(QStringLiteral(VIVRA_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(VIVRA_BUILD_DIR),
                                                       QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    for (const char* program : {"vivra", "huecatch"}) {
        SCOPED_TRACE(program);
        const QString entry = prefix + QStringLiteral("/share/applications/%1.desktop").arg(QLatin1String(program));
        const QString installed = prefix + QStringLiteral("/bin/") + QLatin1String(program);
        EXPECT_EQ(entryValue(entry, QStringLiteral("Exec")), installed + QStringLiteral(" %u"));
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

    // The desktop's opener, with the prefix among the data folders and the entry as the user's
    // choice for the scheme.
    PrivateDisplay display;
    ASSERT_TRUE(display.start()) << display.error().toStdString();
    QProcessEnvironment environment = desktop::environmentWithDisplay(display.name());
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share"));
    QProcess choose;
    choose.setProcessEnvironment(environment);
    choose.start(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QStringLiteral("vivra.desktop"),
                                              QStringLiteral("x-scheme-handler/glowmesh")});
    ASSERT_TRUE(choose.waitForFinished(30000));
    ASSERT_EQ(choose.exitCode(), 0) << choose.readAllStandardError().toStdString();

    // The opener returns once the installed vivra has taken the link and chosen the preset; the
    // guard only keeps a broken handler from holding the test for ever.
    QProcess opener;
    opener.setProcessEnvironment(environment);
    platform::testing::endWithThisProcess(opener);
    opener.start(QStringLiteral("xdg-open"), {QStringLiteral("glowmesh://create-preset/?name=Installed&colors=0066ff,00ccff")});
    ASSERT_TRUE(opener.waitForFinished(240000)) << "xdg-open still runs";
    EXPECT_EQ(opener.exitCode(), 0) << opener.readAllStandardError().toStdString();
    EXPECT_EQ(desktop::homePresetTitle(), QStringLiteral("Installed"));
    const qint64 handler = desktop::instancePid();
    ASSERT_NE(handler, 0);
    EXPECT_EQ(desktop::executableOf(handler), QFileInfo(prefix + QStringLiteral("/bin/vivra")).canonicalFilePath());

    ::kill(pid_t(handler), SIGTERM);
    EXPECT_TRUE(waitUntil([] { return !desktop::instanceRuns(); }, std::chrono::seconds(30)));
}
