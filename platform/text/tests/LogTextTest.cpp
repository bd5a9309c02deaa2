/*
 * Checks the log escapes against expected strings: escapedForLog and escapedControlCharacters on
 * control, format and surrogate characters and on length, and escapedLines on whole messages.
 */
#include "platform/LogText.h"

#include <gtest/gtest.h>

TEST(LogText, ControlCharactersAreEscapedAndLongTextCut)
{
    struct Case { QString text; QString logged; };
    // The cases are plain text, an escape sequence with CR LF, a quote with a backslash and NUL, a
    // right-to-left override with a C1 character, a surrogate pair kept whole beside a lone one,
    // and 1000 characters cut to 300 with the full count added.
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
    // The unlimited form is never cut: the escape after 1000 characters still shows.
    EXPECT_EQ(platform::escapedControlCharacters(QString(1000, u'z') + u'\x1b'), QString(1000, u'z') + QStringLiteral("\\x1b"));
}

// A whole message keeps its lines and the quotes it writes around values; a value already escaped
// comes out as it went in.
TEST(LogText, MessagesKeepTheirLinesAndQuotes)
{
    struct Case { QString message; QString shown; };
    const Case cases[] = {
        {QStringLiteral("Preset file \"a\\x1bb\" skipped"), QStringLiteral("Preset file \"a\\x1bb\" skipped")},
        {QStringLiteral("first\nsecond \u001b]0;X\u0007\n"), QStringLiteral("first\nsecond \\x1b]0;X\\x07\n")},
        {QStringLiteral("cr\r\ttab\u007f\u009b\u202e"), QStringLiteral("cr\\x0d\\x09tab\\x7f\\x9b\\u202e")},
        {QStringLiteral("lone ") + QChar(char16_t(0xdc00)), QStringLiteral("lone \\udc00")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::escapedLines(c.message), c.shown);
}
