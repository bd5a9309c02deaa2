/*
 * Checks three parts of the link handling: reading colours out of a palette web link, building the
 * create-preset link text with its optional request token, and parsing the stored number of
 * colours. paletteLinkColors returns either a colour list or a SaveError, and every rejected link
 * shape gives invalidURL. A token made by newRequest is appended by createPresetLinkText and read
 * back by requestOf. The settings tests write through HuecatchSettings and check the raw value in
 * its own defaults suite.
 */
#include "Huecatch/CreatePresetLink.h"
#include "Huecatch/HuecatchSettings.h"
#include "Huecatch/PaletteLink.h"

#include "shared/CreatePresetAnswer.h"

#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Huecatch;
using platform::PlatformColor;

namespace {

// An error and a link with no colours both give an empty vector here, so the ADD_FAILURE is what
// tells them apart. Returning instead of asserting lets the loop check the remaining cases.
std::vector<PlatformColor> colorsOf(const QString& link)
{
    auto result = paletteLinkColors(QUrl(link));
    if (std::holds_alternative<SaveError>(result)) {
        ADD_FAILURE() << "no colours for " << link.toStdString();
        return {};
    }
    return std::get<std::vector<PlatformColor>>(result);
}

} // namespace

TEST(PaletteLink, ColoursOfTheLink)
{
    const PlatformColor red{1, 0, 0, 1};
    // Channels are fractions of 255 with alpha last, so the hex group 0066ff becomes 0, 0x66 /
    // 255.0, 1.
    const PlatformColor sea{0, 0x66 / 255.0, 1, 1};
    const PlatformColor mint{0xaa / 255.0, 0xff / 255.0, 0xcc / 255.0, 1};
    const PlatformColor black{0, 0, 0, 1};
    // Hex case does not matter, and a short trailing group still yields a colour. Query and
    // fragment are ignored, so only the path groups count. A bare palette path gives an empty list
    // rather than an error.
    const struct {
        const char* link;
        std::vector<PlatformColor> colors;
    } cases[] = {
        {"https://colorhunt.co/palette/ff00000066FFaaFFccFF0000", {red, sea, mint, red}},
        {"https://colorhunt.co/palette/ff00000066FFaaFFccFF00007", {red, sea, mint, red, black}}, // 25: one digit
        {"https://colorhunt.co/palette/ff0000?colors=00ff00#0000ff", {red}},
        {"https://colorhunt.co/palette/", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colorsOf(QString::fromLatin1(c.link)), c.colors) << c.link;
}

// A single bad digit rejects the whole link. The scheme must be https, the host must match exactly
// with no www, and the palette segment must be followed by its slash.
TEST(PaletteLink, AnythingElseIsAnInvalidUrl)
{
    for (const char* link : {
             "https://colorhunt.co/palette/ff00000066ffaaffccff000g",  // 25th character not hex
             "https://colorhunt.co/palette/ff00000066zzaaffccff0000",  // one group fails the whole link
             "https://colorhunt.co/palette/ff0000%20",
             "http://colorhunt.co/palette/ff0000",
             "ftp://colorhunt.co/palette/ff0000",
             "https://example.com/palette/ff0000",
             "https://www.colorhunt.co/palette/ff0000",
             "https://colorhunt.co/palettes/ff0000",
             "https://colorhunt.co/palette",
             "https://colorhunt.co/",
             "not a link",
         }) {
        auto result = paletteLinkColors(QUrl(QString::fromLatin1(link)));
        ASSERT_TRUE(std::holds_alternative<SaveError>(result)) << link;
        EXPECT_EQ(std::get<SaveError>(result), SaveError::invalidURL) << link;
    }
}

TEST(CreatePresetLink, Text)
{
    EXPECT_EQ(percentEncodedName("My Preset"), "My%20Preset");
    // Characters that would end the value are encoded too, so the name arrives whole.
    EXPECT_EQ(percentEncodedName("Sun & Sea=+#1/2?"), "Sun%20%26%20Sea%3D%2B%231/2?");
    // Non-ASCII letters are sent as their UTF-8 bytes, so ü becomes %C3%BC.
    EXPECT_EQ(percentEncodedName(QString::fromUtf8("Grün")), "Gr%C3%BCn");
    // The name is used as given, with no second encoding. Colours become lower-case six-digit hex
    // joined by commas, and alpha is dropped, so the half-transparent second colour still reads
    // ffeedd.
    EXPECT_EQ(createPresetLinkText("My%20Preset", {{0x1a / 255.0, 0x2b / 255.0, 0x3c / 255.0, 1}, {1, 0xee / 255.0, 0xdd / 255.0, 0.5}}),
              "glowmesh://create-preset/?name=My%20Preset&colors=1a2b3c,ffeedd");
    EXPECT_EQ(createPresetLinkText("A", {}), "glowmesh://create-preset/?name=A&colors=");
}

// The request the settings application answers: added last, read back only as a short token of
// letters and digits.
TEST(CreatePresetLink, Request)
{
    const QString request = CreatePresetAnswer::newRequest();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(request).hasMatch()) << request.toStdString();
    EXPECT_NE(request, CreatePresetAnswer::newRequest());
    const QString text = createPresetLinkText("A", {{1, 0, 0, 1}}, request);
    EXPECT_EQ(text, "glowmesh://create-preset/?name=A&colors=ff0000&request=" + request);
    EXPECT_EQ(CreatePresetAnswer::requestOf(QUrl(text)), request);

    // requestOf finds the token anywhere in the query. It returns an empty string when the token
    // is absent or empty, or when its value holds an encoded space, an encoded non-ASCII letter or
    // a slash.
    const struct {
        const char* link;
        const char* request;
    } cases[] = {
        {"glowmesh://create-preset/?name=A&colors=ff0000", ""},
        {"glowmesh://create-preset/?name=A&colors=ff0000&request=", ""},
        {"glowmesh://create-preset/?request=Ab9&name=A&colors=ff0000", "Ab9"},
        {"glowmesh://create-preset/?name=A&colors=ff0000&request=a%20b", ""},
        {"glowmesh://create-preset/?name=A&colors=ff0000&request=%C3%A9", ""},
        {"glowmesh://create-preset/?name=A&colors=ff0000&request=a/b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreatePresetAnswer::requestOf(QUrl(c.link)), c.request) << c.link;
    // The limit is inclusive: one letter over gives an empty result, while exactly the limit comes
    // back whole.
    const QString tooLong = QString(CreatePresetAnswer::kMaxRequestLength + 1, u'a');
    EXPECT_EQ(CreatePresetAnswer::requestOf(QUrl("glowmesh://create-preset/?request=" + tooLong)), "");
    EXPECT_EQ(CreatePresetAnswer::requestOf(QUrl("glowmesh://create-preset/?request=" + tooLong.left(CreatePresetAnswer::kMaxRequestLength))),
              tooLong.left(CreatePresetAnswer::kMaxRequestLength));
}

TEST(HuecatchSettings, NumberOfColorsText)
{
    // Only an optional plus followed by decimal digits that fit in qint64 is accepted, so 0 and -0
    // read as 0. Negatives, spaces, fractions, a bare plus and the maximum plus one all fall back
    // to 4.
    const struct {
        const char* text;
        qint64 count;
    } cases[] = {{"", 4},   {"3", 3},    {"8", 8},     {"+5", 5},  {"0", 0},   {"-0", 0},
                 {"-1", 4}, {"abc", 4},  {"3x", 4},    {" 3", 4},  {"3.0", 4}, {"+", 4},
                 {"9223372036854775807", 9223372036854775807}, {"9223372036854775808", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(HuecatchSettings::numberOfColorsFromText(QString::fromLatin1(c.text)), c.count) << c.text;
}

TEST(HuecatchSettings, StoredInItsOwnSuite)
{
    // A fresh instance reads what another wrote, so the count lives in the shared suite, stored as
    // the text 8. A stored value that does not parse reads back as the default 4.
    HuecatchSettings settings;
    EXPECT_EQ(settings.numberOfColors(), 4); // absent
    settings.setNumberOfColors(8);
    EXPECT_EQ(HuecatchSettings().numberOfColors(), 8);
    platform::UserDefaults own(QString::fromLatin1(HuecatchSettings::kSuiteName));
    EXPECT_EQ(own.objectForKey("NumberOfColors").toString(), "8");
    own.setObject("garbage", "NumberOfColors");
    EXPECT_EQ(settings.numberOfColors(), 4);
}
