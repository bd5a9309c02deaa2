// The share target and the settings application agree on what a create-preset link may hold: the
// sheet sends what the application keeps and refuses, with its reason, what it would throw away.
#include "VivraProcess.h"

#include "shared/VivraBusName.h"

#include "platform/testing/TestSupport.h"

#include "shared/ARVUserDefaults.h"
#include "shared/VivraPresetUserDefined.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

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

} // namespace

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
