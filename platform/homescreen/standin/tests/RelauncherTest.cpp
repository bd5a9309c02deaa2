/*
 * Tests Relauncher's static helpers and constructor. They check which target URLs it refuses, that
 * a handed-over target is read back exactly once, which program path a restart uses, and that the
 * encoded window position and appearance round-trip and are taken once from the environment.
 */
#include "../Relauncher.h"

#include "platform/LogText.h"
#include "platform/testing/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(Relauncher, RefusesTargetsItCannotTakeSafely)
{
    struct Case { QString target; bool taken; };
    // The prefix is 27 characters, so this string is exactly kMaxTargetLength long and one more
    // character is refused.
    const QString longest = QStringLiteral("glowmesh://navigate/more?q=")
        + QString(Relauncher::kMaxTargetLength - 27, u'a');
    // An empty target is taken. Text that is not a URL, or that holds NUL, newline, escape or NEL
    // characters, is refused.
    const Case cases[] = {
        {QString(), true},
        {QStringLiteral("glowmesh://navigate/more"), true},
        {longest, true},
        {longest + u'a', false},
        {QStringLiteral("not a url"), false},
        {QStringLiteral("glowmesh://x") + QChar(u'\0') + QStringLiteral("y"), false},
        {QStringLiteral("glowmesh://x\ny"), false},
        {QStringLiteral("glowmesh://x\u001b[31my"), false},
        {QStringLiteral("glowmesh://x\u0085y"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::escapedForLog(c.target).toStdString());
        EXPECT_EQ(Relauncher::refusalOf(c.target).isEmpty(), c.taken);
    }
}

TEST(Relauncher, HandsOverATargetOfAnyAllowedLengthOnce)
{
    // Far longer than the environment takes in one variable (128 KiB).
    const QString target = QStringLiteral("glowmesh://navigate/more?q=%C3%A9") + QString(200000, u'e');
    for (const QString& handed : {target, QStringLiteral("glowmesh://navigate/more"), QString()}) {
        SCOPED_TRACE(handed.size());
        ASSERT_TRUE(Relauncher::handOver(handed));
        EXPECT_EQ(Relauncher::takeTargetUrl(), handed);
        // A second take returns nothing, so a target is delivered once.
        EXPECT_EQ(Relauncher::takeTargetUrl(), QString());
    }
    // A descriptor number that is not the hand-over's file is never read.
    qputenv("HOMESCREEN_RELAUNCH_TARGET_FD", "0");
    EXPECT_EQ(Relauncher::takeTargetUrl(), QString());
    // Withdrawing after a hand-over leaves nothing to take.
    ASSERT_TRUE(Relauncher::handOver(target));
    Relauncher::withdraw();
    EXPECT_EQ(Relauncher::takeTargetUrl(), QString());
}

TEST(Relauncher, RestartsUnderThePathItWasStartedUnderWhileThatIsStillItsImage)
{
    const QString sandbox = platform::testing::sandboxPath();
    const QString self = QCoreApplication::applicationFilePath();
    // A link and a copy of the test binary are set up to exercise both restart paths.
    ASSERT_TRUE(QFile::link(self, sandbox + "/CarPlayWallpaper"));
    ASSERT_TRUE(QFile::copy(self, sandbox + "/copy"));
    const QString folder = QDir::currentPath();
    // Working inside the sandbox lets the relative "./CarPlayWallpaper" resolve; the previous
    // folder is restored at the end.
    ASSERT_TRUE(QDir::setCurrent(sandbox));
    struct Case { std::string argv0; std::string expected; };
    const Case cases[] = {
        {self.toStdString(), self.toStdString()},
        // A link keeps its own name: the CarPlay screen runs under the wallpaper's program path.
        {"./CarPlayWallpaper", (sandbox + "/CarPlayWallpaper").toStdString()},
        // Another file by now, or none: the running image.
        {(sandbox + "/copy").toStdString(), "/proc/self/exe"},
        {(sandbox + "/gone").toStdString(), "/proc/self/exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv0);
        std::string argv0 = c.argv0;
        char* argv[] = {argv0.data(), nullptr};
        // Constructed from a one-argument argv, as main builds it.
        EXPECT_EQ(Relauncher(1, argv).programPath(), c.expected);
    }
    QDir::setCurrent(folder);
}

TEST(Relauncher, TheWindowsPlaceAndAppearanceTravelToTheNewImageOnce)
{
    using Resumption = Relauncher::Resumption;
    using platform::Appearance;
    // These cover a position on a screen left of the primary one and each field left empty.
    const Resumption cases[] = {
        {QPoint(120, 40), Appearance::dark},
        {QPoint(-1366, 0), Appearance::light}, // a screen left of the primary one
        {std::nullopt, Appearance::unspecified},
        {QPoint(5, 6), std::nullopt},
        {},
    };
    for (const Resumption& c : cases) {
        SCOPED_TRACE(Relauncher::encoded(c).toStdString());
        EXPECT_EQ(Relauncher::decoded(Relauncher::encoded(c)), c);
        // After a round trip through the encoding, the resumption is read back from the
        // environment variable.
        qputenv("HOMESCREEN_RELAUNCH_WINDOW", Relauncher::encoded(c));
        EXPECT_EQ(Relauncher::takeResumption(), c);
        // The second read is empty, so a resumption is consumed on first use.
        EXPECT_EQ(Relauncher::takeResumption(), Resumption{});
    }
    // Anything else is taken as nothing at all.
    for (const char* text : {"at=1", "at=1,2,3", "at=x,2", "at=1,99999999", "appearance=blue", "at=1,2 size=3", "at=1,2  appearance=dark"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Relauncher::decoded(text), Resumption{});
    }
}
