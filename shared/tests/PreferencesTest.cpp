/*
 * Tests the preference store and its typed keys. Single writes post the reload notification once,
 * and a batch posts once at its outermost end, even when nested or unbalanced. A reset keeps
 * _internal and returns the other keys to their declared defaults. Values of the wrong form read
 * as defaults, and another process's write is seen by the time its post is handled. The later
 * cases check where the presets folder lies and its fallback when the primary path cannot be a
 * folder. They also check the root-prefix path rule, with and without its library, and finding a
 * root prefix in a bundle path.
 */
#include "platform/testing/NotifyProbe.h"

#include "shared/ARVUserDefaults.h"
#include "shared/PreferenceKeys.h"

#include "platform/Libroot.h"
#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

using platform::testing::sandboxPath;

namespace {

class Preferences : public ::testing::Test {
protected:
    // The fixture takes the process-wide store and a probe on the reload notification; the
    // expected counts below start from zero in every case.
    ARVUserDefaults& store = ARVUserDefaults::standardUserDefaults();
    NotifyProbe posts{ARVUserDefaults::kReloadPrefsNotification};
};

} // namespace

TEST_F(Preferences, OneWriteOutsideABatchPostsOnce)
{
    store.setObject(0.75, "lightSpeed");
    ASSERT_TRUE(posts.flush());
    EXPECT_EQ(posts.count(), 1);
    EXPECT_DOUBLE_EQ(PreferenceKeys::speed.light.value(), 0.75);
    // updateCount is the batch depth, so it reads zero outside beginUpdates and endUpdates.
    EXPECT_EQ(store.updateCount(), 0);
}

TEST_F(Preferences, ABatchPostsOnceAfterItsLastWrite)
{
    store.beginUpdates();
    store.setObject(0.1, "lightSpeed");
    store.setObject(0.2, "lightBias");
    store.setObject(24, "lightFrameLimit");
    ASSERT_TRUE(posts.flush());
    // Inside an open batch nothing is posted yet, even after a flush.
    EXPECT_EQ(posts.count(), 0);
    store.endUpdates();
    ASSERT_TRUE(posts.flush());
    EXPECT_EQ(posts.count(), 1);
    EXPECT_EQ(PreferenceKeys::frameLimit.light.value(), 24);
}

TEST_F(Preferences, NestedBatchesPostOnceAtTheOutermostEnd)
{
    store.beginUpdates();
    store.beginUpdates();
    store.setObject(false, "isEnabled");
    store.endUpdates();
    ASSERT_TRUE(posts.flush());
    EXPECT_EQ(posts.count(), 0);
    // After one inner end the depth is 1, so the write below still belongs to the outer batch.
    EXPECT_EQ(store.updateCount(), 1);
    store.setObject(true, "isCarPlayEnabled");
    store.endUpdates();
    ASSERT_TRUE(posts.flush());
    EXPECT_EQ(posts.count(), 1);
    EXPECT_EQ(store.updateCount(), 0);
}

TEST_F(Preferences, EndUpdatesOnAFreshStorePostsOnceAndStaysAtZero)
{
    // An unmatched endUpdates still posts once but leaves the depth at zero rather than going
    // negative.
    store.endUpdates();
    ASSERT_TRUE(posts.flush());
    EXPECT_EQ(posts.count(), 1);
    EXPECT_EQ(store.updateCount(), 0);
}

TEST_F(Preferences, ResetRemovesAllButKeptKeysAndPostsOnce)
{
    store.beginUpdates();
    store.setObject("ocean", "lightPreset");
    store.setObject(12, "darkFrameLimit");
    store.setObject(false, "isEnabled");
    store.setObject("kept", "_internal");
    store.endUpdates();
    ASSERT_TRUE(posts.flush());
    ASSERT_EQ(posts.count(), 1);

    // The reset counts as one more post; afterwards the typed keys read their declared defaults.
    store.resetToDefaultValues();
    ASSERT_TRUE(posts.flush());
    EXPECT_EQ(posts.count(), 2);
    EXPECT_EQ(store.objectForKey("_internal").toString(), "kept");
    EXPECT_EQ(PreferenceKeys::preset.light.value(), "appleIntelligence");
    EXPECT_EQ(PreferenceKeys::frameLimit.dark.value(), 30);
    EXPECT_TRUE(PreferenceKeys::isEnabled.value());
    QSettings file(store.filePath(), QSettings::IniFormat);
    // Listing the keys on disk shows that the reset removed the other keys from the file rather
    // than masking them with defaults.
    EXPECT_EQ(file.allKeys(), QStringList{"_internal"});
}

TEST_F(Preferences, EmptySuiteReadsTheDeclaredDefaults)
{
    using namespace PreferenceKeys;
    EXPECT_TRUE(isEnabled.value());
    EXPECT_FALSE(isCarPlayEnabled.value());
    EXPECT_FALSE(isLowPowerModeAllowed.value());
    EXPECT_DOUBLE_EQ(displayMode.value(), 120.0);
    // The store's registered defaults answer for the same four keys.
    EXPECT_EQ(store.objectForKey("displayMode").toInt(), 120);
    EXPECT_EQ(store.objectForKey("isEnabled").toBool(), true);

    // There is one row per appearance: forAppearance(false) picks the light key and true picks the
    // dark one. Dark differs from light only in its preset, half the speed and opacity, and 30
    // frames instead of 60.
    struct Case { bool isDark; QString preset, lockPreset; double speed, bias, noise, duration, opacity; int frameLimit; double renderScale; };
    for (const Case& c : {Case{false, "appleIntelligence", "appleIntelligence", 1.0, 0.005, 0.0, 10.0, 1.0, 60, 1.0},
                          Case{true, "starry", "starry", 0.5, 0.005, 0.0, 10.0, 0.5, 30, 1.0}}) {
        SCOPED_TRACE(c.isDark ? "dark" : "light");
        EXPECT_EQ(preset.forAppearance(c.isDark).value(), c.preset);
        EXPECT_EQ(lockPreset.forAppearance(c.isDark).value(), c.lockPreset);
        EXPECT_DOUBLE_EQ(speed.forAppearance(c.isDark).value(), c.speed);
        EXPECT_DOUBLE_EQ(bias.forAppearance(c.isDark).value(), c.bias);
        EXPECT_DOUBLE_EQ(noise.forAppearance(c.isDark).value(), c.noise);
        EXPECT_DOUBLE_EQ(duration.forAppearance(c.isDark).value(), c.duration);
        EXPECT_DOUBLE_EQ(opacity.forAppearance(c.isDark).value(), c.opacity);
        EXPECT_EQ(frameLimit.forAppearance(c.isDark).value(), c.frameLimit);
        EXPECT_DOUBLE_EQ(renderScale.forAppearance(c.isDark).value(), c.renderScale);
    }
}

TEST_F(Preferences, TypedValuesRoundTripThroughTheFile)
{
    using namespace PreferenceKeys;
    isEnabled.setValue(false);
    displayMode.setValue(40.5);
    frameLimit.dark.setValue(24);
    preset.dark.setValue("my preset, with comma");
    speed.light.setValue(1e-7);
    EXPECT_FALSE(isEnabled.value());
    EXPECT_DOUBLE_EQ(displayMode.value(), 40.5);
    EXPECT_EQ(frameLimit.dark.value(), 24);
    EXPECT_EQ(preset.dark.value(), "my preset, with comma");
    EXPECT_DOUBLE_EQ(speed.light.value(), 1e-7);
    ASSERT_TRUE(posts.flush());
    // Five setValue calls outside a batch give five posts.
    EXPECT_EQ(posts.count(), 5);
}

TEST_F(Preferences, StoredValueOfTheWrongFormReadsAsTheDefault)
{
    // Written by hand into the file, as a damaged or foreign writer would leave it.
    {
        QSettings file(store.filePath(), QSettings::IniFormat);
        file.setValue("isEnabled", "yes");
        file.setValue("displayMode", "true");
        file.setValue("lightFrameLimit", "24.5");
        // Every value is of the wrong form for its key: a non-boolean word, a boolean for a
        // number, a fraction for an integer, an integer too large, non-numbers, a list and raw
        // bytes for strings. Each must read as its key's default.
        file.setValue("darkFrameLimit", "99999999999");
        file.setValue("lightSpeed", "fast");
        file.setValue("darkSpeed", "nan");
        file.setValue("lightPreset", QStringList{"a", "b"});
        file.setValue("darkPreset", QByteArray("\x01\x02", 2));
    }
    using namespace PreferenceKeys;
    EXPECT_TRUE(isEnabled.value());
    EXPECT_DOUBLE_EQ(displayMode.value(), 120.0);
    EXPECT_EQ(frameLimit.light.value(), 60);
    EXPECT_EQ(frameLimit.dark.value(), 30);
    EXPECT_DOUBLE_EQ(speed.light.value(), 1.0);
    EXPECT_DOUBLE_EQ(speed.dark.value(), 0.5);
    EXPECT_EQ(preset.light.value(), "appleIntelligence");
    EXPECT_EQ(preset.dark.value(), "starry");
}

TEST_F(Preferences, AnotherProcessWriteIsSeenAfterItsPost)
{
    double seenInHandler = -1;
    const int token = platform::notify_register_dispatch(ARVUserDefaults::kReloadPrefsNotification,
                                                         platform::NotifyQueue::main(),
                                                         [&](int) { seenInHandler = PreferenceKeys::speed.dark.value(); });
    ASSERT_DOUBLE_EQ(PreferenceKeys::speed.dark.value(), 0.5); // the file is read before the other write

    QProcess helper;
    // The helper process writes darkSpeed into the same file, and its post is expected to reach
    // the handler.
    helper.start(SHARED_TEST_HELPER, {"write-double", "darkSpeed", "0.75"});
    ASSERT_TRUE(helper.waitForFinished(20000));
    ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();

    ASSERT_TRUE(posts.flush());
    EXPECT_EQ(posts.count(), 1);
    // The handler must read 0.75 even though this process had read 0.5 before, so the new file
    // contents are seen by the time the handler runs.
    EXPECT_DOUBLE_EQ(seenInHandler, 0.75);
    platform::notify_cancel(token);
}

TEST(PresetsFolder, PrimaryPathLiesInTheRootAndIsCreated)
{
    const QString path = ARVUserDefaults::definitionPath();
    // The primary folder is the root-prefixed path under the sandbox, and asking for it creates
    // it.
    EXPECT_EQ(path, sandboxPath() + "/var/jb/Library/Aurivane/Presets");
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(PresetsFolder, FallsBackWhenThePrimaryCannotBeCreatedAndKeepsItsAnswer)
{
    // A plain file where a folder of the primary path would have to be.
    QFile blocker(sandboxPath() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Points the prefix through a plain file, so the primary folder cannot be made and the store
    // must fall back to the generic data location.
    qputenv("VIVRA_JBROOT_PREFIX", (sandboxPath() + "/blocker/root").toUtf8());

    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Aurivane/Presets";
    EXPECT_EQ(ARVUserDefaults::definitionPath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());

    // A new prefix afterwards changes nothing: the first answer is kept for the process, and the
    // new folder is never created.
    qputenv("VIVRA_JBROOT_PREFIX", (sandboxPath() + "/elsewhere").toUtf8());
    EXPECT_EQ(ARVUserDefaults::definitionPath(), expected);
    EXPECT_FALSE(QFileInfo::exists(sandboxPath() + "/elsewhere"));
    qunsetenv("VIVRA_JBROOT_PREFIX");
}

TEST(PresetsFolder, FallsBackWhenThePrimaryPathHoldsAFile)
{
    const QString primary = sandboxPath() + "/var/jb/Library/Aurivane/Presets";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(primary).absolutePath()));
    // A plain file sits at the primary folder's own path, so it cannot be used as the folder.
    QFile squatter(primary);
    ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    squatter.write("not a folder");
    squatter.close();

    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Aurivane/Presets";
    EXPECT_EQ(ARVUserDefaults::definitionPath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_TRUE(QFileInfo(primary).isFile()); // left as it was
}

TEST(Libroot, AsksTheLibraryWhenPresentElseAppliesTheFallbackRule)
{
    qputenv("VIVRA_JBROOT_PREFIX", "/root-prefix");
    EXPECT_EQ(platform::jbRootPath("/Library/x"), "/root-prefix/Library/x");
    EXPECT_EQ(platform::jbRootPath("relative/x"), "relative/x");
    // An over-long input comes back cut to 1023 characters.
    EXPECT_EQ(platform::jbRootPath("/" + std::string(2000, 'a')).size(), 1023u);

    // With the test library loaded, its answer replaces the prefix-variable rule; an empty path
    // switches back to the rule.
    platform::setLibrootLibraryForTesting(SHARED_TEST_LIBROOT);
    EXPECT_EQ(platform::jbRootPath("/Library/x"), "/fake-root/Library/x");
    platform::setLibrootLibraryForTesting("");
    qunsetenv("VIVRA_JBROOT_PREFIX");
}

TEST(RootPrefix, KeepsThePathUpToTheRootComponent)
{
    struct Case { const char* bundle; std::optional<QString> prefix; };
    // A path outside /private/preboot gives no prefix, and the second case keeps the path up to
    // and including its jb-1234 component.
    for (const Case& c : {Case{"/usr/lib/x86_64-linux-gnu/libvivra_shared.so", std::nullopt},
                          Case{"/private/preboot/ABC/jb-1234/procursus/usr/lib/libx.so", "/private/preboot/ABC/jb-1234"},
                          Case{"/private/preboot/ABC/other/lib.so", "/private/preboot/ABC/other/lib.so"}}) {
        SCOPED_TRACE(c.bundle);
        EXPECT_EQ(ARVUserDefaults::rootPrefixOfBundlePath(c.bundle), c.prefix);
    }
    // This build does not live under such a root.
    EXPECT_EQ(ARVUserDefaults::jbRootPrefix(), std::nullopt);
}
