/*
 * Checks the preset library: the built-in name list, the order in which a name is resolved (user
 * preset, then the extended preset, then the renderer's own case), reloading with its two change
 * signals, and a preset saved by another process. Presets are written to the user folder with
 * save() before a PresetManager is constructed, because a library lists what is on disk when it is
 * made. After that it changes only through reloadPresets() or the reload notification the helper
 * posts.
 */
#include "Printers.h"

#include "shared/ARVUserDefaults.h"
#include "shared/PresetManager.h"
#include "shared/RendererPreset.h"
#include "shared/VivraPresetExtended.h"
#include "shared/VivraPresetUserDefined.h"

#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using platform::testing::waitUntil;

namespace {

// The exact order expected from both internalPresetNames() and the start of allPresetNames(), with
// no user presets present.
const QStringList kInternalNames{"sunrise", "sunset", "love", "ocean", "barbie", "starry", "jelly",
                                 "lavandula", "watermelon", "dandelion", "lemon", "spring", "summer",
                                 "autumn", "winter", "neon", "aurora", "appleIntelligence", "inkAndWash"};

// Writes a user preset file under id. The default colour list is one opaque red, enough for any
// case that only needs the file to exist.
void save(const QString& id, const QString& title, std::vector<platform::PlatformColor> colors = {{1, 0, 0, 1}})
{
    VivraPresetUserDefined(id, title, std::move(colors)).saveUserPreset();
}

} // namespace

TEST(PresetManager, EmptyFolderListsTheBuiltInNames)
{
    PresetManager library;
    EXPECT_EQ(library.internalPresetNames(), kInternalNames);
    EXPECT_EQ(library.allPresetNames(), kInternalNames);
    EXPECT_TRUE(library.userDefinedPresetNames().isEmpty());

    // The renderer's last case is not offered, yet a stored name of it still resolves.
    EXPECT_FALSE(library.allPresetNames().contains("vivra"));
    // Not in any list, but lookup still reaches the renderer, so a stored name stays usable.
    const auto vivra = library.lookupPreset("vivra");
    ASSERT_TRUE(vivra);
    ASSERT_TRUE(dynamic_cast<const RendererPreset*>(vivra.get()));
    EXPECT_EQ(vivra->rawValue(), "vivra");
    EXPECT_EQ(vivra->title(), "Vivra");
    // A title need not match its raw name.
    EXPECT_EQ(library.lookupPreset("appleIntelligence")->title(), "AI");
}

TEST(PresetManager, LookupPrefersUserPresetsThenTheExtraPresetThenTheRenderer)
{
    {
        PresetManager library;
        const auto ink = library.lookupPreset("inkAndWash");
        ASSERT_TRUE(dynamic_cast<const VivraPresetExtended*>(ink.get()));
        EXPECT_EQ(ink->title(), "Ink-and-Wash");
        // Components are written as 0–255 over 255, e.g. 242 / 255 ≈ 0.949, so they compare equal
        // to the colours the preset stores.
        EXPECT_EQ(ink->displayColors(), (std::vector<platform::PlatformColor>{{242 / 255.0, 242 / 255.0, 242 / 255.0, 1},
                                                                               {234 / 255.0, 228 / 255.0, 213 / 255.0, 1},
                                                                               {182 / 255.0, 176 / 255.0, 159 / 255.0, 1},
                                                                               {0, 0, 0, 1}}));
        // With no user file named starry, the renderer's case answers.
        EXPECT_TRUE(dynamic_cast<const RendererPreset*>(library.lookupPreset("starry").get()));
    }

    // Saved before the second library is constructed so that it reads them; the first scope's
    // library never sees them.
    save("starry", "My starry", {{0, 0, 1, 1}});
    save("inkAndWash", "My ink", {{0, 1, 0, 1}});
    PresetManager library;
    for (const char* name : {"starry", "inkAndWash"}) {
        SCOPED_TRACE(name);
        const auto preset = library.lookupPreset(name);
        ASSERT_TRUE(dynamic_cast<const VivraPresetUserDefined*>(preset.get()));
        EXPECT_EQ(preset->rawValue(), name);
    }
    EXPECT_EQ(library.lookupPreset("starry")->title(), "My starry");
    // Built-in names also appear among the user names when a user preset carries them.
    EXPECT_EQ(library.allPresetNames(), (kInternalNames + QStringList{"inkAndWash", "starry"}));

    // Matching is exact: case, a trailing space and the empty name all miss.
    for (const char* name : {"", "Starry", "INKANDWASH", "nothing", "starry "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(library.lookupPreset(name), nullptr);
    }
}

TEST(PresetManager, ReloadPublishesBothListsAndForgetsDeletedPresets)
{
    // Saved out of order; the list at 87 comes back as a, b.
    save("b", "Bravo");
    save("a", "Alpha");
    PresetManager library;
    EXPECT_EQ(library.userDefinedPresetNames(), (QStringList{"a", "b"}));
    // Held across the reload to show that it outlives the file and the library's list.
    const auto held = library.lookupPreset("b");

    std::vector<QStringList> userChanges;
    std::vector<QStringList> allChanges;
    // Connected after construction, so only the reload's emissions are recorded.
    QObject::connect(&library, &PresetManager::userDefinedPresetNamesChanged, [&](const QStringList& names) { userChanges.push_back(names); });
    QObject::connect(&library, &PresetManager::allPresetNamesChanged, [&](const QStringList& names) { allChanges.push_back(names); });
    deleteUserPresetFile("b");
    library.reloadPresets();
    EXPECT_EQ(library.userDefinedPresetNames(), QStringList{"a"});
    EXPECT_EQ(library.allPresetNames(), (kInternalNames + QStringList{"a"}));
    // One emission per signal, each carrying the list the library now reports.
    EXPECT_EQ(userChanges, std::vector<QStringList>{library.userDefinedPresetNames()});
    EXPECT_EQ(allChanges, std::vector<QStringList>{library.allPresetNames()});
    EXPECT_EQ(library.lookupPreset("b"), nullptr);
    // A preset looked up before the reload stays whole.
    EXPECT_EQ(held->title(), "Bravo");
}

TEST(PresetManager, APresetSavedByAnotherProcessAppearsWhereItsTitleSorts)
{
    // The helper's id zz-bravo sorts last by id, but its title Bravo places it between Alpha and
    // Charlie.
    save("alpha", "Alpha");
    save("charlie", "Charlie");
    PresetManager library;
    ASSERT_EQ(library.userDefinedPresetNames(), (QStringList{"alpha", "charlie"}));

    QProcess helper;
    // One colour in hex and one in rgba text. These are expected back at 121 as {0,1,0,1} and
    // {0,0,1,0.5}.
    helper.start(SHARED_TEST_HELPER, {"save-preset", "zz-bravo", "Bravo", "#00ff00", "rgba(0, 0, 1, 0.5)"});
    ASSERT_TRUE(helper.waitForFinished(20000));
    ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();

    // reloadPresets() is never called here; the library must pick up the helper's posted
    // notification by itself.
    ASSERT_TRUE(waitUntil([&] { return library.userDefinedPresetNames().size() == 3; }));
    EXPECT_EQ(library.userDefinedPresetNames(), (QStringList{"alpha", "zz-bravo", "charlie"}));
    const auto bravo = library.lookupPreset("zz-bravo");
    ASSERT_TRUE(bravo);
    EXPECT_EQ(bravo->displayColors(), (std::vector<platform::PlatformColor>{{0, 1, 0, 1}, {0, 0, 1, 0.5}}));
}

TEST(PresetManager, SharedLibraryIsOnePerProcess)
{
    // Two calls give the same address.
    EXPECT_EQ(&PresetManager::shared(), &PresetManager::shared());
}
