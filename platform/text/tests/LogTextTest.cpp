#include "platform/LogText.h"

#include <gtest/gtest.h>

TEST(LogText, ControlCharactersAreEscapedAndLongTextCut)
{
    struct Case { QString text; QString logged; };
    const Case cases[] = {
        {QStringLiteral("glowmesh://a"), QStringLiteral("glowmesh://a")},
        {QStringLiteral("a\u001b[2Jb\r\n"), QStringLiteral("a\\x1b[2Jb\\x0d\\x0a")},
        {QStringLiteral("q\"\\") + QChar(u'\0'), QStringLiteral("q\\\"\\\\\\x00")},
        {QStringLiteral("x\u202eevil\u0085"), QStringLiteral("x\\u202eevil\\x85")},
        {QStringLiteral("smile \U0001F600") + QChar(char16_t(0xd800)), QStringLiteral("smile \U0001F600\\ud800")},
        {QString(1000, u'z'), QString(300, u'z') + QStringLiteral("... (1000 characters in all)")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::escapedForLog(c.text), c.logged);
        // Unlimited, the same escapes over the whole text.
        if (c.text.size() < platform::kLogLength) {
            EXPECT_EQ(platform::escapedControlCharacters(c.text), c.logged);
        }
    }
    EXPECT_EQ(platform::escapedControlCharacters(QString(1000, u'z') + u'\x1b'), QString(1000, u'z') + QStringLiteral("\\x1b"));
}
