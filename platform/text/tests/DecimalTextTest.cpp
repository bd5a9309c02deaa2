/*
 * Checks decimalText against snprintf's "%.*f" as the reference: on chosen ties and extremes, on
 * seeded random values, under a German default locale, and with decimals outside [0, 17].
 */
#include "platform/DecimalText.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

using platform::decimalText;

namespace {

QString printfText(double value, int decimals)
{
    // 400 bytes hold the longest case: the largest double has 309 integer digits, plus a sign, a
    // point and 17 decimals.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return QString::fromLatin1(text);
}

} // namespace

TEST(DecimalText, ReadsAsPrintfWritesIt)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Exact binary ties go to the even digit; values just off a tie go their own way.
    const double fixed[] = {1.25, 1.35, 152.5, 153.5, 0.5, 1.5, 2.5, -2.5, 0.125, 0.0, -0.0, 0.05, 1e-9, 123456789.0,
                            std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), inf, -inf, nan, -nan};
    for (double value : fixed) {
        for (int decimals : {0, 1, 3, 17})
            EXPECT_EQ(decimalText(value, decimals), printfText(value, decimals)) << value << " %." << decimals << "f";
    }
    EXPECT_EQ(decimalText(1.25, 1), QStringLiteral("1.2"));
    EXPECT_EQ(decimalText(152.5, 0), QStringLiteral("152"));

    // The fixed seed makes every run draw the same values, so a failure repeats.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-1000, 1000);
    for (int i = 0; i < 2000; ++i) {
        // Quarters, eighths and sixteenths land on ties; the others do not.
        const double value = i % 2 ? std::round(spread(random) * 16) / 16 : spread(random);
        const int decimals = i % 4;
        ASSERT_EQ(decimalText(value, decimals), printfText(value, decimals)) << value << " %." << decimals << "f";
    }
}

TEST(DecimalText, TheLocaleDoesNotChangeIt)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(decimalText(1234.5, 1), QStringLiteral("1234.5"));
    // The previous default is restored so that later tests are not run in German.
    QLocale::setDefault(before);
}

TEST(DecimalText, DecimalsOutsideTheRangeAreClamped)
{
    // -3 is clamped to 0, so 2.75 rounds to "3".
    EXPECT_EQ(decimalText(2.75, -3), QStringLiteral("3"));
    // 40 is clamped to 17.
    EXPECT_EQ(decimalText(0.5, 40), printfText(0.5, 17));
}
