#include "../Relauncher.h"

#include "platform/LogText.h"

#include <gtest/gtest.h>

TEST(Relauncher, RefusesTargetsItCannotTakeSafely)
{
    struct Case { QString target; bool taken; };
    const QString longest = QStringLiteral("glowmesh://navigate/more?q=")
        + QString(Relauncher::kMaxTargetLength - 27, u'a');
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
        EXPECT_EQ(Relauncher::takeTargetUrl(), QString());
    }
    // A descriptor number that is not the hand-over's file is never read.
    qputenv("HOMESCREEN_RELAUNCH_TARGET_FD", "0");
    EXPECT_EQ(Relauncher::takeTargetUrl(), QString());
    ASSERT_TRUE(Relauncher::handOver(target));
    Relauncher::withdraw();
    EXPECT_EQ(Relauncher::takeTargetUrl(), QString());
}
