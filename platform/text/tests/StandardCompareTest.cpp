/*
 * Tests the localised comparison, both the one-call function and the reusable StandardComparator,
 * against expected signs. The C locale is the default, and Swedish is used where a case sets it.
 * Sorting reversed input must give one fixed order.
 */
#include "platform/StandardCompare.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using platform::localizedStandardCompare;
using platform::StandardComparator;

namespace {

int sign(int value)
{
    // Reduces a result to -1, 0 or 1, since only the sign is specified.
    return (value > 0) - (value < 0);
}

// The current locale is the process default; each case sets its own.
class StandardCompare : public ::testing::Test {
protected:
    // Pinning the C locale keeps the expected orders independent of the machine's locale; TearDown
    // hands back the system locale.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(StandardCompare, NumbersAsNumbersCaseIgnoredTiesByCodeUnits)
{
    struct Case { const char* a; const char* b; int order; };
    // Each pair is also checked reversed. In the tied group the code units decide: 'A' (0x41)
    // sorts before 'a' (0x61), and "file02" sorts before "file2" because '0' is below '2'.
    const Case cases[] = {
        {"apple", "Banana", -1},
        {"file2", "file10", -1},
        {"File2", "file10", -1},
        {"Preset 2", "Preset 10", -1},
        {"\xc3\x89mile", "Zoe", -1}, // collated, not by code point
        {"", "a", -1},
        // The collator ties these; the tie goes by UTF-16 code units.
        {"A", "a", -1},
        {"file02", "file2", -1},
        {"P 02", "p 2", -1},
        {"same", "same", 0},
    };
    const StandardComparator compare;
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
        EXPECT_EQ(sign(localizedStandardCompare(a, b)), c.order);
        EXPECT_EQ(sign(localizedStandardCompare(b, a)), -c.order);
        EXPECT_EQ(sign(compare(a, b)), c.order);
    }
}

TEST_F(StandardCompare, FollowsTheCurrentLocale)
{
    // Swedish sorts "ä" after "z"; English sorts it with "a".
    EXPECT_LT(localizedStandardCompare(u"\u00e4r", u"zon"), 0);
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_GT(localizedStandardCompare(u"\u00e4r", u"zon"), 0);
    // A comparator constructed after the switch takes the Swedish collator.
    EXPECT_GT(StandardComparator()(u"\u00e4r", u"zon"), 0);
}

TEST_F(StandardCompare, SortsNamesIntoOneOrderWhateverTheirStartingOrder)
{
    // Numbers decide first (1, then three 2s, then 10). Among the ties, "A2" sorts before "a02"
    // because 'A' is below 'a', and "a02" before "a2" because '0' is below '2'.
    const QStringList expected{"a1", "A2", "a02", "a2", "a10", "B", "b"};
    QStringList names = expected;
    // Reversing the input means a sort that kept its input order could not pass.
    std::reverse(names.begin(), names.end());
    const StandardComparator compare;
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return compare(a, b) < 0; });
    EXPECT_EQ(names, expected);
}

} // namespace
