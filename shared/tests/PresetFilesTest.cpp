/*
 * Tests how user presets are kept as property-list files in the definition folder. It covers
 * loading them through loadUserPresets into VivraPresetUserDefined::allCases, saving, deleting by
 * title or by id, and reading and writing colour texts. Each test writes files by hand into the
 * fixture's folder, loads, and then checks the loaded list or what is left in the folder. Deleting
 * does not change the loaded list; only the next load does. POSIX calls build the pipes, links and
 * back-dated files that plain Qt file calls cannot make, and WarningLog captures the Qt warnings a
 * load emits.
 */
#include "Printers.h"

#include "shared/ARVUserDefaults.h"
#include "shared/ColorText.h"
#include "shared/VivraPresetUserDefined.h"

#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using platform::PlatformColor;

// Collects the warnings logged while it lives.
class WarningLog {
public:
    // Installs handle as the Qt message handler and keeps the one it replaces so the destructor
    // can put it back. A warning that arrives before s_current is set is dropped, because handle
    // checks s_current. Only one may live at a time: a nested log would take over s_current and
    // leave it null when it ends.
    WarningLog()
        : m_previous(qInstallMessageHandler(&WarningLog::handle))
    {
        s_current = this;
    }
    ~WarningLog()
    {
        // Restoring the old handler first means handle is no longer called once s_current is
        // cleared.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    // Only warnings are kept. Other message types are neither stored nor passed on to the previous
    // handler while a log lives.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg && s_current)
            s_current->lines << message;
    }
    // Static because a Qt message handler is a plain function pointer with no user data, so handle
    // can reach the live log only through this.
    static inline WarningLog* s_current = nullptr;
    QtMessageHandler m_previous;
};

class PresetFiles : public ::testing::Test {
protected:
    // QDir keeps only the path, so it still names the folder after removeRecursively, and
    // mkpath(".") can create it again.
    QDir folder{ARVUserDefaults::definitionPath()};

    // The name is resolved inside folder. A name with a slash lands in a subfolder that must
    // already exist. WriteOnly truncates an existing file, and the QFile closes at scope end, so
    // the bytes are on disk before the next load. A failed ASSERT here leaves only this helper,
    // not the calling test.
    void write(const QString& name, const QByteArray& content)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(content);
    }

    // Written by hand, so the reader is checked against the format rather than against its writer.
    static QByteArray plist(const QString& id, const QString& title, const QStringList& colors = {"#ff0000"})
    {
        // Values are HTML-escaped so that a title such as "A&B" is stored as "A&amp;B" and the XML
        // stays well-formed. Passing an empty colour list yields an empty array.
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\"><dict>";
        xml += "<key>id</key><string>" + id.toHtmlEscaped().toUtf8() + "</string>";
        xml += "<key>title</key><string>" + title.toHtmlEscaped().toUtf8() + "</string>";
        xml += "<key>colors</key><array>";
        for (const QString& color : colors)
            xml += "<string>" + color.toHtmlEscaped().toUtf8() + "</string>";
        xml += "</array></dict></plist>\n";
        return xml;
    }

    // Reads allCases as the last load left it, without reloading, so the order is the sorted order
    // of that load.
    static QStringList loadedIds()
    {
        QStringList ids;
        for (const auto& preset : VivraPresetUserDefined::allCases())
            ids.append(preset.id());
        return ids;
    }

    static QStringList loadedTitles()
    {
        QStringList titles;
        for (const auto& preset : VivraPresetUserDefined::allCases())
            titles.append(preset.title());
        return titles;
    }
};

} // namespace

// Each load replaces the previous list rather than adding to it, and a folder that no longer
// exists loads as empty instead of failing.
TEST_F(PresetFiles, EmptyOrMissingFolderLoadsNothing)
{
    write("a.plist", plist("a", "A"));
    loadUserPresets();
    ASSERT_EQ(loadedIds(), QStringList{"a"});

    ASSERT_TRUE(QFile::remove(folder.filePath("a.plist")));
    loadUserPresets();
    EXPECT_TRUE(loadedIds().isEmpty());

    ASSERT_TRUE(folder.removeRecursively());
    loadUserPresets();
    EXPECT_TRUE(loadedIds().isEmpty());
}

// Of all these, only a.plist loads. The extension is matched with case ("a.PLIST" is skipped), and
// hidden files, a bare "plist", a directory named like a preset and files in subfolders are all
// skipped.
TEST_F(PresetFiles, OnlyVisiblePlistFilesOfTheFolderItselfLoad)
{
    write("a.PLIST", plist("upper", "Upper"));
    write("a.txt", plist("text", "Text"));
    write(".a.plist", plist("hidden", "Hidden"));
    write("plist", plist("bare", "Bare"));
    write("a.plist", plist("a", "A"));
    ASSERT_TRUE(folder.mkpath("sub.plist"));
    ASSERT_TRUE(folder.mkpath("sub"));
    write("sub/inner.plist", plist("inner", "Inner"));
    loadUserPresets();
    EXPECT_EQ(loadedIds(), QStringList{"a"});
}

// Files load in name order: a, "B C", "b\tD". The first keeps "x". Each later clash gets "x-" plus
// its file name lowercased, with the space or tab turned into a dash, so the ids are "x-b-c" and
// "x-b-d". Sorting by the titles "1", "2", "3" keeps that order.
TEST_F(PresetFiles, ClashingIdsTakeTheFileNameOrAreLeftOut)
{
    write("a.plist", plist("x", "1"));
    write("B C.plist", plist("x", "2"));
    write("b\tD.plist", plist("x", "3"));
    loadUserPresets();
    EXPECT_EQ(loadedIds(), (QStringList{"x", "x-b-c", "x-b-d"}));

    // a2.plist sorts before "B C.plist" and already holds the id that file would get.
    write("a2.plist", plist("x-b-c", "0"));
    // Now a2.plist loads second and takes "x-b-c". "B C.plist" would be renamed to that same id,
    // so it is dropped rather than renamed again: title "2" disappears, and the sort by title
    // ("0", "1", "3") puts x-b-c first.
    loadUserPresets();
    EXPECT_EQ(loadedIds(), (QStringList{"x-b-c", "x", "x-b-d"}));
    EXPECT_EQ(loadedTitles(), (QStringList{"0", "1", "3"}));
}

TEST_F(PresetFiles, NamesAndTitlesThatDifferOnlyInCaseOrLeadingZerosHaveOneOrder)
{
    // The collator calls each pair equal; the order must not come from the order the folder lists
    // them in, nor, for titles, from the order the files load in.
    struct Case { const char* first; const char* second; };
    for (const Case& c : {Case{"A", "a"}, Case{"file02", "file2"}, Case{"P 02", "p 2"}}) {
        const QString first = QString::fromLatin1(c.first);
        const QString second = QString::fromLatin1(c.second);
        // The id the second file of a pair gets on a clash. For example, "p 2" gives "x-p-2" and
        // "file2" gives "x-file2".
        const QString clashId = QStringLiteral("x-") + second.toLower().replace(u' ', u'-');
        for (bool firstWrittenFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.first) + " / " + c.second + (firstWrittenFirst ? ", in order" : ", reversed"));
            // A fresh folder each round, so the two write orders never share files.
            ASSERT_TRUE(folder.removeRecursively());
            ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
            // Two files that clash on their id and two whose titles differ only so, named so that
            // the one with the later title loads first.
            const QList<std::pair<QString, QByteArray>> files{
                {first + QStringLiteral(".plist"), plist("x", "clash " + first)},
                {second + QStringLiteral(".plist"), plist("x", "clash " + second)},
                {QStringLiteral("t1.plist"), plist("t1", second)},
                {QStringLiteral("t2.plist"), plist("t2", first)},
            };
            for (qsizetype i = 0; i < files.size(); ++i) {
                // In the reversed round the files are created last-to-first, so any order that
                // comes from the folder listing would flip.
                const auto& [name, content] = files[firstWrittenFirst ? i : files.size() - 1 - i];
                write(name, content);
            }
            loadUserPresets();
            ASSERT_TRUE(VivraPresetUserDefined::fromRawValue("x"));
            EXPECT_EQ(VivraPresetUserDefined::fromRawValue("x")->title(), "clash " + first);
            ASSERT_TRUE(VivraPresetUserDefined::fromRawValue(clashId));
            EXPECT_EQ(VivraPresetUserDefined::fromRawValue(clashId)->title(), "clash " + second);
            const QStringList ids = loadedIds();
            // t1.plist loads before t2.plist, yet t2 carries the title written as `first`. Seeing
            // t2 ahead of t1 shows that the tie between equal-collating titles is settled by the
            // titles themselves, not by load order.
            EXPECT_LT(ids.indexOf("t2"), ids.indexOf("t1"));
        }
    }
}

TEST_F(PresetFiles, FilesLoadInNameOrderAndSortByTitleStably)
{
    // Equal titles keep the file order; names and titles compare numbers as numbers, ignore case.
    write("f10.plist", plist("f10", "Same"));
    write("f2.plist", plist("f2", "Same"));
    write("F3.plist", plist("f3", "Same"));
    write("p10.plist", plist("p10", "Preset 10"));
    write("p2.plist", plist("p2", "Preset 2"));
    write("banana.plist", plist("banana", "Banana"));
    write("apple.plist", plist("apple", "apple"));
    loadUserPresets();
    // "apple" sorts before "Banana" because case is ignored, and "Preset 2" sorts before "Preset
    // 10" because numbers compare as numbers. The three "Same" presets keep file order, which is
    // f2, F3, f10 under the same numeric, case-blind name order.
    EXPECT_EQ(loadedIds(), (QStringList{"apple", "banana", "p2", "p10", "f2", "f3", "f10"}));
}

// In the hex form, the digits after "#" are read as one number whose low three bytes give red,
// green and blue, with alpha 1. Spaces and a "0x" prefix are allowed and trailing junk is ignored.
// For example, "#FFF" is 0xFFF, giving red 0, green 0x0F = 15/255 and blue 0xFF = 1. The rgba form
// needs the lowercase name, four comma-separated decimals and a closing parenthesis. Values are
// not clamped, and one that overflows a double is refused.
TEST_F(PresetFiles, ColourTextsReadInEitherFormOrAreDropped)
{
    struct Case { const char* text; std::optional<PlatformColor> color; };
    const Case cases[] = {
        {"#FF0000", PlatformColor{1, 0, 0, 1}},
        {"# 00 00 ff", PlatformColor{0, 0, 1, 1}},
        {"#FFF", PlatformColor{0, 15 / 255.0, 1, 1}},
        {"#1FF0000", PlatformColor{1, 0, 0, 1}},
        {"#0x00ff00", PlatformColor{0, 1, 0, 1}},
        {"#ff0000zz", PlatformColor{1, 0, 0, 1}},
        {"#FFFFFFFFFFFFFFFFFFFFFF", PlatformColor{1, 1, 1, 1}},
        {"rgba(0, 1, 0, 0.5)", PlatformColor{0, 1, 0, 0.5}},
        {" rgba( 0.5 ,\n0.25,1,\t1 ) ", PlatformColor{0.5, 0.25, 1, 1}},
        {"rgba(-0.5, 1.25, +0, 1e-1)", PlatformColor{-0.5, 1.25, 0, 0.1}},
        {"rgba(.5,1.,0,1)", PlatformColor{0.5, 1, 0, 1}},
        {"red", std::nullopt},
        {"#", std::nullopt},
        {"#zz", std::nullopt},
        {"ff0000", std::nullopt},
        {"rgba(1,0,0)", std::nullopt},
        {"rgba(1,0,0,1", std::nullopt},
        {"rgba(1;0;0;1)", std::nullopt},
        {"RGBA(1,0,0,1)", std::nullopt},
        {"rgba(1e999,0,0,1)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = colorFromString(QString::fromUtf8(c.text));
        // Presence is checked first, so c.color is dereferenced only when both sides hold a value.
        ASSERT_EQ(color.has_value(), c.color.has_value());
        if (color) {
            EXPECT_DOUBLE_EQ(color->red, c.color->red);
            EXPECT_DOUBLE_EQ(color->green, c.color->green);
            EXPECT_DOUBLE_EQ(color->blue, c.color->blue);
            EXPECT_DOUBLE_EQ(color->alpha, c.color->alpha);
        }
    }

    // In a file, unreadable texts are dropped and the rest keep their order.
    write("p.plist", plist("p", "P", {"#FF0000", "rgba(0, 1, 0, 0.5)", "red", "# 00 00 ff"}));
    loadUserPresets();
    // The single preset still loads even though one of its colour texts could not be read.
    ASSERT_EQ(VivraPresetUserDefined::allCases().size(), 1u);
    EXPECT_EQ(VivraPresetUserDefined::allCases()[0].colors(),
              (std::vector<PlatformColor>{{1, 0, 0, 1}, {0, 1, 0, 0.5}, {0, 0, 1, 1}}));
}

// rgbaString must match "%.3f" from the C library digit for digit. For example, 0.0625 is exact in
// binary and is a tie, so it becomes "0.062". 0.0005 is not exact: it is stored slightly above and
// becomes "0.001". The 1e300 case has no hand-written text and is checked only against snprintf;
// the 1024-byte buffer holds its roughly 300 digits.
TEST(ColorText, IsWrittenExactlyAsPrintfWritesThreeDecimals)
{
    struct Case { PlatformColor color; const char* text; };
    const Case cases[] = {
        // Ties of the binary value go to the even digit; a negative zero keeps its sign.
        {{0.0625, 0.1875, 0.3125, 0.4375}, "rgba(0.062, 0.188, 0.312, 0.438)"},
        {{-0.0, -0.0004, 1.2, 2.0}, "rgba(-0.000, -0.000, 1.200, 2.000)"},
        {{0.0005, 0.0015, 0.9995, 1.0005}, "rgba(0.001, 0.002, 1.000, 1.000)"},
        {{1e300, -2.5, 0.25, 1}, nullptr},
    };
    for (const Case& c : cases) {
        char expected[1024];
        std::snprintf(expected, sizeof expected, "rgba(%.3f, %.3f, %.3f, %.3f)", c.color.red, c.color.green, c.color.blue,
                      c.color.alpha);
        SCOPED_TRACE(expected);
        if (c.text) {
            // Checking the hand-written text against snprintf first shows whether a mismatch comes
            // from the expectation or from rgbaString.
            ASSERT_STREQ(expected, c.text);
        }
        EXPECT_EQ(rgbaString(c.color), QString::fromLatin1(expected));
    }

    // A text in the written form reads back to a colour that is written as the same text.
    for (const char* text : {"rgba(0.062, 0.188, 0.312, 0.438)", "rgba(-0.000, -0.000, 1.200, 2.000)",
                             "rgba(0.500, 0.250, 1.000, 1.000)", "rgba(-12.345, 0.001, 0.999, 0.000)"}) {
        SCOPED_TRACE(text);
        // colorFromRGBAString takes only the rgba form. Round-tripping "-12.345" shows that three
        // decimals read back without drift.
        const auto color = colorFromRGBAString(QString::fromLatin1(text));
        ASSERT_TRUE(color);
        EXPECT_EQ(rgbaString(*color), QString::fromLatin1(text));
    }
}

TEST_F(PresetFiles, SavedPresetReadsBackTheSame)
{
    // The title holds XML-special characters, quotes and non-ASCII text to exercise escaping. The
    // second colour lies outside 0–1 to show it is stored unclamped.
    const VivraPresetUserDefined preset("mine", "Café <&> \"quoted\" ☕", {{0.5, 0.25, 1, 1}, {-0.25, 1.5, 0, 0.125}});
    preset.saveUserPreset();

    // The file is named after the id plus ".plist".
    QFile file(folder.filePath("mine.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    EXPECT_TRUE(xml.contains("<string>rgba(0.500, 0.250, 1.000, 1.000)</string>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<string>rgba(-0.250, 1.500, 0.000, 0.125)</string>")) << xml.toStdString();
    EXPECT_TRUE(xml.startsWith("<?xml"));

    loadUserPresets();
    ASSERT_EQ(VivraPresetUserDefined::allCases().size(), 1u);
    EXPECT_EQ(VivraPresetUserDefined::allCases()[0], preset);
    EXPECT_EQ(VivraPresetUserDefined::fromRawValue("mine"), preset);
    // Looking up an id is case-sensitive.
    EXPECT_EQ(VivraPresetUserDefined::fromRawValue("Mine"), std::nullopt);
    // Nothing but the preset's own file is left behind by the replacing write.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{"mine.plist"});
}

TEST_F(PresetFiles, SavingReplacesByIdAndNeverByTitle)
{
    // A second save with the same id overwrites one.plist, while a different id with the same
    // title gets its own file.
    VivraPresetUserDefined("one", "First", {{1, 0, 0, 1}}).saveUserPreset();
    VivraPresetUserDefined("one", "Renamed", {{0, 1, 0, 1}}).saveUserPreset();
    VivraPresetUserDefined("two", "Renamed", {{0, 0, 1, 1}}).saveUserPreset();
    loadUserPresets();
    EXPECT_EQ(loadedIds(), (QStringList{"one", "two"}));
    EXPECT_EQ(loadedTitles(), (QStringList{"Renamed", "Renamed"}));
    // With equal titles, file order keeps one.plist first, and it holds the green colour of the
    // later save.
    EXPECT_EQ(VivraPresetUserDefined::allCases()[0].colors(), (std::vector<PlatformColor>{{0, 1, 0, 1}}));
}

// A broken file is skipped on its own and the others still load. An unknown extra key is ignored,
// and an empty colour array is accepted. The broken files cover: empty, not XML, cut mid-file, a
// top-level array or string, a missing id, an integer id, a number in place of a colour, a colour
// string in place of an array, a binary-plist header followed by junk, and random bytes.
TEST_F(PresetFiles, MalformedFilesAreSkippedWithoutHidingOthers)
{
    write("good.plist", plist("good", "Good"));
    write("empty-colors.plist", plist("empty", "Empty", {}));
    write("extra.plist", QByteArray(plist("extra", "Extra")).replace("<dict>", "<dict><key>more</key><integer>3</integer>"));
    const QByteArray broken[] = {
        "",
        "not a property list",
        plist("cut", "Cut").left(120),
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>a</string></plist>",
        QByteArray(plist("noid", "No id")).replace("<key>id</key><string>noid</string>", ""),
        QByteArray(plist("x", "Int id")).replace("<string>x</string>", "<integer>7</integer>"),
        QByteArray(plist("n", "Number colour")).replace("<string>#ff0000</string>", "<real>1</real>"),
        QByteArray(plist("s", "String colours")).replace("<array><string>#ff0000</string></array>", "<string>#ff0000</string>"),
        QByteArray("bplist00\x01\x02\x03garbage", 18),
        QByteArray(4096, '\xff'),
    };
    int index = 0;
    for (const QByteArray& content : broken)
        write(QStringLiteral("broken%1.plist").arg(index++), content);
    loadUserPresets();
    // Sorted by title: Empty, Extra, Good.
    EXPECT_EQ(loadedIds(), (QStringList{"empty", "extra", "good"}));
    EXPECT_TRUE(VivraPresetUserDefined::fromRawValue("empty")->colors().empty());
}

// Ids that are empty, are dot names, contain a slash or are absolute make save and delete throw
// PresetFileError, and files holding such ids are skipped on load. The file outside the folder
// must survive, and nothing may appear at the second sandbox path checked.
TEST_F(PresetFiles, IdsThatAreNotPlainFileNamesAreNeverUsedAsFileNames)
{
    const QString outside = platform::testing::sandboxPath() + "/outside.plist";
    QFile victim(outside);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();

    const char* unsafe[] = {"", ".", "..", "../outside", "a/b", "/abs"};
    int index = 0;
    for (const char* id : unsafe) {
        SCOPED_TRACE(id);
        write(QStringLiteral("u%1.plist").arg(index++), plist(QString::fromUtf8(id), "Unsafe"));
        EXPECT_THROW(VivraPresetUserDefined(QString::fromUtf8(id), "T", {}).saveUserPreset(), PresetFileError);
        EXPECT_THROW(deleteUserPresetFile(QString::fromUtf8(id)), PresetFileError);
    }
    // An id with an embedded NUL is refused as well.
    EXPECT_THROW(VivraPresetUserDefined(QString("a") + QChar(u'\0') + "b", "T", {}).saveUserPreset(), PresetFileError);
    loadUserPresets();
    EXPECT_TRUE(loadedIds().isEmpty());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(platform::testing::sandboxPath() + "/var/jb/Library/Aurivane/outside.plist"));
}

// Deletion by title removes every loaded preset with a matching title. A title that matches
// nothing leaves the folder alone.
TEST_F(PresetFiles, DeletingByTitlesRemovesTheFilesOfThosePresets)
{
    write("keep.plist", plist("keep", "Keep"));
    write("one.plist", plist("one", "Gone"));
    write("two.plist", plist("two", "Gone"));
    write("three.plist", plist("three", "Also gone"));
    loadUserPresets();

    deleteUserPresets({"Nobody has this title"});
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 4);

    deleteUserPresets({"Gone", "Also gone"});
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{"keep.plist"});
    EXPECT_EQ(loadedIds().size(), 4); // the loaded list waits for the next load
}

// Files are removed in load order a, b, c. Removing b.plist fails, the error is thrown at once,
// and c.plist is left in place.
TEST_F(PresetFiles, DeletingStopsAtTheFirstFailure)
{
    write("a.plist", plist("a", "T"));
    write("b.plist", plist("b", "T"));
    write("c.plist", plist("c", "T"));
    loadUserPresets();
    // A folder with something in it cannot be removed as a file.
    ASSERT_TRUE(QFile::remove(folder.filePath("b.plist")));
    // b.plist becomes a directory with something in it, so it cannot be removed as a file.
    ASSERT_TRUE(folder.mkpath("b.plist/inside"));
    EXPECT_THROW(deleteUserPresets({"T"}), PresetFileError);
    EXPECT_FALSE(QFile::exists(folder.filePath("a.plist")));
    EXPECT_TRUE(QFile::exists(folder.filePath("c.plist")));
    EXPECT_THROW(deleteUserPresetFile("b"), PresetFileError);
}

// Another process replacing the same title may have removed it first; what was asked for holds.
TEST_F(PresetFiles, AFileAlreadyGoneCountsAsRemoved)
{
    write("a.plist", plist("a", "T"));
    write("b.plist", plist("b", "T"));
    loadUserPresets();
    ASSERT_TRUE(QFile::remove(folder.filePath("a.plist")));
    EXPECT_NO_THROW(deleteUserPresets({"T"}));
    EXPECT_FALSE(QFile::exists(folder.filePath("b.plist")));
    EXPECT_NO_THROW(deleteUserPresetFile("missing"));
}

// A save killed between its temporary file and the rename leaves the temporary file behind.
TEST_F(PresetFiles, TemporaryFilesOfUnfinishedSavesNeverLoadAndGoOnceStale)
{
    // A leftover of an unfinished save is named "." + preset file name + "." + six characters.
    // Only such names older than some age between the 5 s and 120 s cases are removed. A
    // three-character suffix, a non-hidden name or a ".txt" ending is left as it is.
    struct Leftover { const char* name; qint64 ageSeconds; bool removed; };
    const Leftover leftovers[] = {
        {".glowmesh-generated-1a2b3c4d.plist.Ab3dE9", 120, true},
        {".a.plist.zzzzzz", 3600, true},
        {".b.plist.Q1w2E3", 5, false},    // may be a save running now
        {".notes.plist.txt", 3600, false}, // not a temporary file of ours
        {".c.plist.abc", 3600, false},
        {"d.plist.Ab3dE9", 3600, false},
    };
    const qint64 now = ::time(nullptr);
    for (const Leftover& leftover : leftovers) {
        write(leftover.name, plist(QString("from-") + leftover.name, "Leftover"));
        const QByteArray path = QFile::encodeName(folder.filePath(leftover.name));
        // Sets both access and modification time to `now` minus the age, which is what makes a
        // leftover stale.
        const struct timeval times[2] = {{time_t(now - leftover.ageSeconds), 0}, {time_t(now - leftover.ageSeconds), 0}};
        ASSERT_EQ(::utimes(path.constData(), times), 0);
    }
    loadUserPresets();
    // None of the leftovers load: most are hidden, and "d.plist.Ab3dE9" does not end in ".plist".
    EXPECT_TRUE(loadedIds().isEmpty());

    VivraPresetUserDefined("new", "New", {}).saveUserPreset();
    for (const Leftover& leftover : leftovers)
        EXPECT_EQ(QFile::exists(folder.filePath(leftover.name)), !leftover.removed) << leftover.name;
    loadUserPresets();
    EXPECT_EQ(loadedIds(), QStringList{"new"});
}

// a.plist keeps "x". "b c.plist" also holds "x" and loads as x-b-c, while x-b-c.plist holds "y".
TEST_F(PresetFiles, APresetWhoseIdChangedOnLoadIsDeletedThroughItsOwnFile)
{
    // "b c.plist" loads as x-b-c; a file of that very name belongs to another preset.
    write("a.plist", plist("x", "A"));
    write("b c.plist", plist("x", "B"));
    write("x-b-c.plist", plist("y", "Y"));
    loadUserPresets();
    ASSERT_EQ(loadedIds(), (QStringList{"x", "x-b-c", "y"}));

    // Title "B" belongs to the preset loaded from "b c.plist", so that file goes, not x-b-c.plist,
    // whose name merely matches the id.
    deleteUserPresets({"B"});
    EXPECT_EQ(folder.entryList(QDir::Files), (QStringList{"a.plist", "x-b-c.plist"}));

    loadUserPresets();
    // After the reload, "x" was loaded from a.plist, and deleting by id removes that file even
    // though no x.plist exists.
    deleteUserPresetFile("x");
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{"x-b-c.plist"});
}

// A FIFO and a link to it sit among the preset files, and the load must pass over both without
// opening them for a blocking read.
TEST_F(PresetFiles, APipeInTheFolderNeitherBlocksTheLoadNorLoads)
{
    write("a.plist", plist("a", "A"));
    const QByteArray pipe = QFile::encodeName(folder.filePath("pipe.plist"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    ASSERT_EQ(::symlink(pipe.constData(), QFile::encodeName(folder.filePath("to-pipe.plist")).constData()), 0);

    // Should a read block on the pipe, a writer comes after a while and lets it end, so the test
    // fails instead of hanging.
    std::atomic<bool> loaded{false};
    std::atomic<bool> hadToUnblock{false};
    // Waits up to 10 s (100 × 100 ms), then keeps opening the pipe for writing every 50 ms. Under
    // POSIX, a non-blocking write open fails while no reader is waiting and lets a blocked
    // reader's open return once one is, so hadToUnblock shows whether the load ever blocked.
    std::thread rescuer([&] {
        for (int i = 0; i < 100 && !loaded; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (!loaded) {
            hadToUnblock = true;
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    loadUserPresets();
    loaded = true;
    rescuer.join();
    EXPECT_FALSE(hadToUnblock);
    EXPECT_EQ(loadedIds(), QStringList{"a"});
}

TEST_F(PresetFiles, AFileOverTheSizeCapIsSkippedWithOneWarning)
{
    // Valid, and only too large: white space pads it past 1 MiB.
    QByteArray padded = plist("big", "Big");
    // 1 << 20 = 1,048,576 spaces go right after "<dict>" (6 bytes), which pushes the file past 1
    // MiB while leaving the XML valid.
    padded.insert(padded.indexOf("<dict>") + 6, QByteArray(1 << 20, ' '));
    write("big.plist", padded);
    write("small.plist", plist("small", "Small"));
    WarningLog log;
    loadUserPresets();
    EXPECT_EQ(loadedIds(), QStringList{"small"});
    // Exactly one warning, and it names the oversized file.
    ASSERT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.lines[0].contains("big.plist")) << log.lines[0].toStdString();
}

TEST_F(PresetFiles, LinksAreFollowedOnlyToFilesInsideTheFolder)
{
    const QString outside = platform::testing::sandboxPath() + "/outside.plist";
    QFile outsideFile(outside);
    ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
    outsideFile.write(plist("outside", "Outside"));
    outsideFile.close();
    write("inside.plist", plist("inside", "Inside"));
    struct Link { const char* name; QString target; };
    const Link links[] = {
        {"to-inside.plist", folder.filePath("inside.plist")},
        {"to-outside.plist", outside},
        {"to-device.plist", "/dev/zero"},
        {"dangling.plist", folder.filePath("nothing")},
        {"loop.plist", folder.filePath("loop.plist")},
    };
    // The links point inside the folder, outside it, to a device, to nothing, and to themselves.
    // Only the link inside loads.
    for (const Link& link : links)
        ASSERT_EQ(::symlink(QFile::encodeName(link.target).constData(), QFile::encodeName(folder.filePath(link.name)).constData()), 0)
            << link.name;
    loadUserPresets();
    // The link inside reads the same file again: its id clashes and takes the link's name.
    EXPECT_EQ(loadedIds(), (QStringList{"inside", "inside-to-inside"}));
}

TEST_F(PresetFiles, SavingReplacesALinkInsteadOfWritingThroughIt)
{
    const QString outside = platform::testing::sandboxPath() + "/outside.plist";
    QFile outsideFile(outside);
    ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
    outsideFile.write("keep");
    outsideFile.close();
    // mine.plist starts as a link to a file outside the folder.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(folder.filePath("mine.plist")).constData()), 0);

    const VivraPresetUserDefined preset("mine", "Mine", {{1, 0, 0, 1}});
    // The save puts a regular file in place of the link, and the file outside keeps its contents.
    preset.saveUserPreset();
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
    const QFileInfo saved(folder.filePath("mine.plist"));
    EXPECT_FALSE(saved.isSymLink());
    EXPECT_TRUE(saved.isFile());
    loadUserPresets();
    EXPECT_EQ(VivraPresetUserDefined::fromRawValue("mine"), preset);
}

TEST_F(PresetFiles, DeletingRemovesTheFolderEntryAndNeverWhatALinkPointsTo)
{
    const QString outside = platform::testing::sandboxPath() + "/outside.plist";
    QFile outsideFile(outside);
    ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
    outsideFile.write("keep");
    outsideFile.close();
    write("real.plist", plist("real", "Real"));
    // The link target is relative, so it resolves inside the folder.
    ASSERT_EQ(::symlink("real.plist", QFile::encodeName(folder.filePath("link.plist")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(folder.filePath("away.plist")).constData()), 0);
    loadUserPresets();
    // "link.plist" sorts first and keeps the stored id.
    ASSERT_EQ(loadedIds(), (QStringList{"real", "real-real"}));

    // "real" was loaded from link.plist, so the link entry is removed, not real.plist. "away"
    // never loaded, and its link goes while the outside file stays.
    deleteUserPresetFile("real");
    deleteUserPresetFile("away");
    // System lists links even when they dangle, so any link left behind would show up here.
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{"real.plist"});
    EXPECT_TRUE(QFile::exists(outside));
}

// Tab, line feed, C1, DEL and all valid Unicode save and read back unchanged, including
// surrounding spaces. NUL, lone surrogates, BEL, ESC, CR and U+FFFF are refused. XML 1.0 cannot
// hold those control characters, surrogates or U+FFFF, and XML line-end handling would read a raw
// CR back as a line feed.
TEST_F(PresetFiles, ATitleIsSavedExactlyOrRefused)
{
    struct Case { QString title; bool saves; };
    const QChar loneHigh(char16_t(0xd83d));
    const QChar loneLow(char16_t(0xde00));
    const Case cases[] = {
        {QStringLiteral("Tab\tand\nline feed"), true},
        {QStringLiteral("Emoji \U0001F600, CJK 漢字, C1 \u0085, DEL \u007f"), true},
        {QStringLiteral("  spaces kept  "), true},
        {QString("nul") + QChar(u'\0') + "cut", false},
        {QString("lone ") + loneHigh + "high", false},
        {QString("lone ") + loneLow + "low", false},
        {QString("ends high") + loneHigh, false},
        {QStringLiteral("bell \u0007"), false},
        {QStringLiteral("escape \u001b[31m"), false},
        {QStringLiteral("carriage\rreturn"), false},
        {QStringLiteral("non-character \uffff"), false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // A fresh folder each round, so the empty-folder check after a refused save sees only that
        // attempt, including any hidden temporary file.
        ASSERT_TRUE(folder.removeRecursively());
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        // Each case gets its own id, such as "p0" or "p1".
        const QString id = QStringLiteral("p%1").arg(index++);
        const VivraPresetUserDefined preset(id, c.title, {{1, 0, 0, 1}});
        if (!c.saves) {
            EXPECT_THROW(preset.saveUserPreset(), PresetFileError);
            EXPECT_TRUE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
            continue;
        }
        preset.saveUserPreset();
        loadUserPresets();
        ASSERT_EQ(VivraPresetUserDefined::allCases().size(), 1u);
        EXPECT_EQ(VivraPresetUserDefined::allCases()[0].title(), c.title);
    }
    // The id is held to the same rule.
    EXPECT_THROW(VivraPresetUserDefined(QStringLiteral("bell\u0007"), "T", {}).saveUserPreset(), PresetFileError);
}
