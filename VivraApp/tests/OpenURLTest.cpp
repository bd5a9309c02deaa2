/*
 * Drives handleOpenURL against a real ViewModel and PanelViewModel, with the panel's throttle
 * under the test's control through a ManualThrottleTimer state held by the fixture. Each test
 * opens links through the fixture's open helper. The helper records what the callback said, fires
 * the timer until nothing more passes and drains the main queue. The test then checks the panel
 * page, the preset files in ARVUserDefaults::definitionPath, the preferences file and the model's
 * home preset name. Navigate links toggle pages, and a create-preset link saves, posts and selects
 * a generated preset. Malformed, oversized, unsaveable or unchoosable links leave files and
 * selection as they were and reply with the reason.
 */
#include "platform/testing/NotifyProbe.h"

#include "VivraApp/OpenURL.h"
#include "VivraApp/PanelViewModel.h"
#include "VivraApp/ViewModel.h"

#include "platform/testing/ManualThrottleTimer.h"
#include "platform/testing/TestSupport.h"

#include "shared/ARVUserDefaults.h"
#include "shared/PreferenceKeys.h"
#include "shared/PresetFolderLock.h"
#include "shared/PresetManager.h"
#include "shared/VivraPresetUserDefined.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using platform::PlatformColor;
using platform::testing::ManualThrottleTimer;

namespace {

// Members are built in declaration order, so timer exists before panel builds its
// ManualThrottleTimer from it; swapping the two would hand the timer an unconstructed state.
class OpenURL : public ::testing::Test {
protected:
    ManualThrottleTimer::State timer;
    PanelViewModel panel{std::make_unique<ManualThrottleTimer>(timer)};
    // The light scheme is why a created preset is stored under preset.light while preset.dark
    // keeps its value.
    ViewModel model{ViewModel::ColorScheme::light};

    // Opens the link, lets its request through the throttle and its queued work run; how it went.
    std::optional<QString> open(const QString& link)
    {
        // Outer empty means the callback never ran. Inner nullopt means it ran with nothing to
        // say, as for navigate links. An empty QString means a create-preset link succeeded.
        std::optional<std::optional<QString>> outcome;
        handleOpenURL(QUrl(link), model, panel, [&outcome](const std::optional<QString>& said) { outcome = said; });
        // Checked straight after handleOpenURL, before any timer or queue work, so the reply must
        // come synchronously; the lock test calls handleOpenURL itself because there it does not.
        EXPECT_TRUE(outcome.has_value()) << "with the presets folder free, a link is done at once";
        // Fires until fire returns false, so a request held back within the throttle interval is
        // delivered as well.
        while (ManualThrottleTimer::fire(timer)) {
        }
        EXPECT_TRUE(platform::testing::drainMainQueue());
        // A callback that never ran also comes out as nullopt; the expectation above is what tells
        // it apart from "nothing said".
        return outcome.value_or(std::nullopt);
    }

    // Only regular *.plist files in the definitions folder count as saved presets.
    static QStringList presetFiles() { return QDir(ARVUserDefaults::definitionPath()).entryList({"*.plist"}, QDir::Files); }

    static std::vector<VivraPresetUserDefined> loadedPresets()
    {
        // Reloads from disk first, so presets written by a link since the last load are included
        // in allCases.
        loadUserPresets();
        return VivraPresetUserDefined::allCases();
    }

    static QString storeFile()
    {
        QFile file(ARVUserDefaults::standardUserDefaults().filePath());
        // A missing or unreadable file gives an empty string, so before/after comparisons still
        // hold when the file never exists.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// Anchored at both ends: the prefix followed by exactly eight lowercase hex digits and nothing
// else.
const QRegularExpression kGeneratedId("^glowmesh-generated-[0-9a-f]{8}$");

} // namespace

// A bare preset page means the home screen, and segments after lock-screen are ignored.
TEST_F(OpenURL, NavigateLinksOpenTheirPageAndReturnToTheRoot)
{
    const struct {
        const char* link;
        PanelType page;
    } cases[] = {
        {"glowmesh://navigate/more", PanelType::more()},
        {"glowmesh://navigate/preset", PanelType::preset(PanelTarget::homeScreen)},
        {"glowmesh://navigate/preset/home", PanelType::preset(PanelTarget::homeScreen)},
        {"glowmesh://navigate/preset/lock-screen", PanelType::preset(PanelTarget::lockScreen)},
        {"glowmesh://navigate/preset/lock-screen/extra", PanelType::preset(PanelTarget::lockScreen)},
    };
    for (const auto& c : cases) {
        open(c.link);
        EXPECT_EQ(panel.panelType(), c.page) << c.link;
        open(c.link); // the same link again returns to the root page
        EXPECT_EQ(panel.panelType(), PanelType::root()) << c.link;
    }
    open("glowmesh://navigate/root");
    EXPECT_EQ(panel.panelType(), PanelType::root());
}

TEST_F(OpenURL, OtherLinksChangeNothing)
{
    // Bare or unknown pages, another scheme or host, and create-preset links lacking a name or
    // colours. This includes a valueless name item after name=A.
    const char* links[] = {
        "glowmesh://navigate",
        "glowmesh://navigate/",
        "glowmesh://navigate/settings",
        "otherscheme://navigate/more",
        "glowmesh://settings/more",
        "glowmesh://create-preset/",
        "glowmesh://create-preset/?colors=ff0000",
        "glowmesh://create-preset/?name=A",
        "glowmesh://create-preset/?name=A&name&colors=ff0000",
        "otherscheme://create-preset/?name=A&colors=ff0000",
        "glowmesh://elsewhere/?name=A&colors=ff0000",
    };
    // Snapshot of the preferences file, so the test can show that none of the links wrote to it.
    const QString before = storeFile();
    for (const char* link : links) {
        open(link);
        EXPECT_EQ(panel.panelType(), PanelType::root()) << link;
    }
    EXPECT_TRUE(presetFiles().isEmpty());
    EXPECT_EQ(storeFile(), before);
    EXPECT_EQ(model.homePresetName(), "appleIntelligence");
}

TEST_F(OpenURL, CreatePresetSavesPostsAndSelectsIt)
{
    // Counts reload notifications, read only after flush succeeds so posted notifications have
    // been delivered.
    NotifyProbe presetPosts(PresetManager::kReloadPresetsNotification);
    int colourSignals = 0;
    QObject::connect(&model, &ViewModel::homeDisplayColorsChanged, [&] { ++colourSignals; });

    open("glowmesh://create-preset/?name=Sea&colors=0066ff,00ccff");

    const auto presets = loadedPresets();
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_TRUE(kGeneratedId.match(presets[0].id()).hasMatch()) << presets[0].id().toStdString();
    EXPECT_EQ(presets[0].title(), "Sea");
    // Each hex pair becomes a fraction of 255: 66 gives 102/255 = 0.4, cc gives 204/255 = 0.8, ff
    // gives 1.
    EXPECT_EQ(presets[0].colors(), (std::vector{PlatformColor::fromRgb(0, 0x66 / 255.0, 1), PlatformColor::fromRgb(0, 0xcc / 255.0, 1)}));
    ASSERT_TRUE(presetPosts.flush());
    EXPECT_EQ(presetPosts.count(), 1);

    EXPECT_EQ(model.homePresetName(), presets[0].id());
    EXPECT_EQ(PreferenceKeys::preset.light.value(), presets[0].id());
    EXPECT_EQ(PreferenceKeys::preset.dark.value(), "starry") << "only the model's own appearance";
    EXPECT_EQ(model.homeDisplayColors(), presets[0].colors());
    // Selecting the new preset emits homeDisplayColorsChanged exactly once.
    EXPECT_EQ(colourSignals, 1);
    EXPECT_TRUE(PresetManager::shared().userDefinedPresetNames().contains(presets[0].id()));
}

TEST_F(OpenURL, CreatePresetQueryRules)
{
    // Each case adds one preset. A query of four colour pieces with one rejected keeps 3. A later
    // colors item replaces the earlier one, and a plus sign stays a plus sign.
    const struct {
        const char* query;
        const char* title;
        int colors;
    } cases[] = {
        {"name=&colors=ff0000", "", 1},                          // an empty name is a title
        {"name=A&name=B&colors=ff0000", "B", 1},                 // the later item wins
        {"name=A&colors=1&colors=ff0000,00ff00", "A", 2},
        {"colors=ff0000&name=My%20Preset", "My Preset", 1},      // order does not matter, decoded
        {"name=x&colors=ff0000,%20%23abc%20,zz,12345678", "x", 3}, // trimmed pieces, a rejected one dropped
        {"name=a%26b%3Dc&colors=fff,000", "a&b=c", 2},           // encoded delimiters belong to the value
        {"name=A+B&colors=fff", "A+B", 1},
    };
    int count = 0;
    for (const auto& c : cases) {
        open(QStringLiteral("glowmesh://create-preset/?") + c.query);
        ++count;
        const auto presets = loadedPresets();
        ASSERT_EQ(presets.size(), static_cast<std::size_t>(count)) << c.query;
        // The selected preset is found by matching homePresetName rather than by position, so the
        // order of allCases does not matter.
        const auto it = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.id() == model.homePresetName(); });
        ASSERT_NE(it, presets.end()) << c.query;
        EXPECT_EQ(it->title(), QString::fromUtf8(c.title)) << c.query;
        EXPECT_EQ(it->colors().size(), static_cast<std::size_t>(c.colors)) << c.query;
    }
}

// Five links named to clash with the existing preset's title or id, or to look like relative
// paths. Each must get its own generated id: 1 + 5 = 6 presets and files, nothing at
// ../escaped.plist, and the existing one unchanged.
TEST_F(OpenURL, ANameThatClashesOrLooksLikeAPathNeverTouchesOtherPresets)
{
    const VivraPresetUserDefined existing("glowmesh-generated-00000001", "Sea", {PlatformColor::fromRgb(1, 0, 0)});
    existing.saveUserPreset();
    const QString outside = QDir(ARVUserDefaults::definitionPath()).absoluteFilePath("../escaped.plist");

    for (const char* name : {"Sea", "..", "../escaped", "%2F..%2F..%2Fescaped", "glowmesh-generated-00000001"})
        open(QStringLiteral("glowmesh://create-preset/?name=%1&colors=00ff00,0000ff").arg(name));

    const auto presets = loadedPresets();
    ASSERT_EQ(presets.size(), 6u);
    EXPECT_EQ(presetFiles().size(), 6);
    EXPECT_FALSE(QFile::exists(outside));
    int unchanged = 0;
    for (const auto& preset : presets) {
        if (preset.id() == existing.id()) {
            EXPECT_EQ(preset, existing);
            ++unchanged;
        } else {
            EXPECT_TRUE(kGeneratedId.match(preset.id()).hasMatch());
        }
    }
    EXPECT_EQ(unchanged, 1);
}

TEST_F(OpenURL, HugeOrMalformedLinksAreRefusedWhole)
{
    // A known non-default selection is stored first, and the snapshot taken after it, so any
    // selection by a refused link would show.
    model.setHomePresetName("inkAndWash");
    const QString before = storeFile();
    // The name alone is kMaxOpenURLLength characters, so with the scheme and query the link passes
    // the limit.
    const QString longName(kMaxOpenURLLength, QLatin1Char('a'));
    QString manyColours;
    // 2000 pieces of seven characters make a 14000-character colours value.
    for (int i = 0; i < 2000; ++i)
        manyColours += QStringLiteral("ff00ff,");
    // A port above 65535 makes the URL invalid, and 100000 slashes make a navigate link far past
    // the length limit.
    const QString links[] = {
        QStringLiteral("glowmesh://create-preset/?name=%1&colors=ff0000").arg(longName),
        QStringLiteral("glowmesh://create-preset/?name=Many&colors=") + manyColours,
        QStringLiteral("glowmesh://create-preset/?name=A&colors=") + QString(10000, QLatin1Char(',')),
        QStringLiteral("glowmesh://create-preset:99999999/?name=A&colors=ff0000"),
        QStringLiteral("glowmesh://navigate/") + QString(100000, QLatin1Char('/')) + QStringLiteral("more"),
    };
    for (const QString& link : links)
        open(link);
    EXPECT_TRUE(presetFiles().isEmpty());
    EXPECT_EQ(storeFile(), before);
    EXPECT_EQ(model.homePresetName(), "inkAndWash");
    EXPECT_EQ(panel.panelType(), PanelType::root());
}

TEST_F(OpenURL, APresetThatCannotBeSavedIsNotSelected)
{
    model.setHomePresetName("inkAndWash");
    // A plain file where the presets folder should be, so no preset file can be written.
    const QString folder = ARVUserDefaults::definitionPath();
    // The folder is replaced by an empty plain file of the same path, so creating preset files
    // inside it fails.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    NotifyProbe presetPosts(PresetManager::kReloadPresetsNotification);

    open("glowmesh://create-preset/?name=Sea&colors=0066ff,00ccff");

    // The handler must not remove the blocking file to make its folder.
    EXPECT_TRUE(QFileInfo(folder).isFile());
    EXPECT_EQ(model.homePresetName(), "inkAndWash");
    ASSERT_TRUE(presetPosts.flush());
    EXPECT_EQ(presetPosts.count(), 0);
}

// A link waits for another program that saves presets, on the event loop: it saves and selects
// nothing meanwhile, and answers once that program is done.
TEST_F(OpenURL, ALinkWhileAnotherProgramSavesPresetsWaitsWithoutBlocking)
{
    model.setHomePresetName("inkAndWash");
    std::optional<std::optional<QString>> outcome;
    {
        // The lock is held only for this inner scope. Leaving the brace releases it, and the
        // pending link may then finish on the event loop.
        const PresetFolderLock otherProgram;
        ASSERT_TRUE(otherProgram.isHeld());
        NotifyProbe presetPosts(PresetManager::kReloadPresetsNotification);
        handleOpenURL(QUrl("glowmesh://create-preset/?name=Sea&colors=0066ff,00ccff&request=ab12"), model, panel,
                      [&outcome](const std::optional<QString>& said) { outcome = said; });
        // Back on the event loop with the lock still taken.
        ASSERT_TRUE(platform::testing::drainMainQueue());
        // While the lock is held, the link has neither succeeded nor failed.
        EXPECT_FALSE(outcome.has_value());
        EXPECT_TRUE(presetFiles().isEmpty());
        EXPECT_EQ(model.homePresetName(), "inkAndWash");
        ASSERT_TRUE(presetPosts.flush());
        EXPECT_EQ(presetPosts.count(), 0);
    }
    // waitUntil keeps the event loop turning, so the released lock lets the queued save run.
    ASSERT_TRUE(platform::testing::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30)));
    // An empty QString is the success reply.
    EXPECT_EQ(*outcome, QString());
    ASSERT_EQ(presetFiles().size(), 1);
    EXPECT_TRUE(kGeneratedId.match(model.homePresetName()).hasMatch()) << model.homePresetName().toStdString();
}

// A preset that cannot be chosen for the home screen is not kept: the preferences file over its
// limit is found before anything is saved, and one the name takes over the limit removes the
// saved preset again. Either way no file, no stored name, and the reason.
TEST_F(OpenURL, APresetThatCannotBeChosenIsNotKept)
{
    const QString path = ARVUserDefaults::standardUserDefaults().filePath();
    const struct {
        const char* what;
        qint64 size; // of the preferences file before the link
        const char* reason;
    } cases[] = {
        {"over the limit", platform::UserDefaults::kMaxFileSize + 1, "it is larger than 1048576 bytes"},
        {"at the limit", platform::UserDefaults::kMaxFileSize - 8, "with the value it would be larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray head = "[General]\nfiller=";
        // The file is exactly c.size bytes: head + (c.size - head - 1) filler bytes + 1 newline.
        file.write(head + QByteArray(c.size - head.size() - 1, 'x') + "\n");
        file.close();
        const QString before = storeFile();
        NotifyProbe prefsPosts(ARVUserDefaults::kReloadPrefsNotification);

        const std::optional<QString> outcome = open("glowmesh://create-preset/?name=Sea&colors=0066ff,00ccff");

        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(outcome->startsWith("Vivra could not choose the preset for the home screen, so it did not keep it: could not write "
                                        "the preferences file " + path + ": " + c.reason))
            << outcome->toStdString();
        EXPECT_TRUE(presetFiles().isEmpty());
        EXPECT_EQ(storeFile(), before);
        // Neither case changes the home preset from its initial value.
        EXPECT_EQ(model.homePresetName(), "appleIntelligence");
    }
}

// What the sender of a link hears: for a create-preset link, saved or why not; for others nothing.
TEST_F(OpenURL, ACreatePresetLinkSaysHowItWent)
{
    // Expected reply and number of new preset files for each link; nullopt for links that are not
    // create-preset.
    const struct {
        const char* link;
        std::optional<QString> outcome;
        int saved; // presets saved by the link
    } cases[] = {
        {"glowmesh://create-preset/?name=Sea&colors=0066ff,00ccff&request=ab12", QString(), 1},
        {"glowmesh://create-preset/?name=Sea", QString("The link names no preset or no colors."), 0},
        {"glowmesh://create-preset/", QString("The link names no preset or no colors."), 0},
        {"glowmesh://create-preset:99999999/?name=A&colors=ff0000", QString("The link is malformed or longer than 4096 characters."), 0},
        // What the command line refuses too: not one valid colour.
        {"glowmesh://create-preset/?name=Dusk&colors=zz,qq", QString("Invalid color string."), 0},
        {"glowmesh://create-preset/?name=Dusk&colors=", QString("Invalid color string."), 0},
        {"glowmesh://create-preset/?name=Dusk&colors=zz,,%23", QString("Invalid color string."), 0},
        {"glowmesh://navigate/more", std::nullopt, 0},
        {"otherscheme://create-preset/?name=A&colors=ff0000", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Counted per case, so presets saved by earlier cases do not shift the expectation.
        const qsizetype before = presetFiles().size();
        EXPECT_EQ(open(QString::fromLatin1(c.link)), c.outcome);
        EXPECT_EQ(presetFiles().size(), before + c.saved);
    }

    // Same blocking file as before, to get the save-failure reply, which must name the folder
    // path.
    const QString folder = ARVUserDefaults::definitionPath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::optional<QString> failed = open("glowmesh://create-preset/?name=Sea&colors=0066ff,00ccff");
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->startsWith("Vivra could not save the preset: could not write the preset file")) << failed->toStdString();
    EXPECT_TRUE(failed->contains(folder)) << failed->toStdString();
}
