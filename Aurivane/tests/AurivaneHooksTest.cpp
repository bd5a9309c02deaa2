// The hook layer in this process: the library is linked, so its load-time function ran before the
// test's main, while the device still named no process. The layer starts only once the host
// reports ready, as the stand-in does it here through the registry.
#include "Aurivane/AurivaneRootController.h"
#include "Aurivane/VivraWallpaperSettings.h"

#include "shared/PreferenceKeys.h"

#include <platform/Device.h>
#include <platform/HostPluginRegistry.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::HostState;

class HookFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What the host knows by the time it is ready; nothing of it existed at load time.
        platform::Device::setBundleIdentifier("com.apple.springboard");
        PreferenceKeys::displayMode.setValue(120.0);
        m_lock = std::make_unique<QWidget>();
        m_home = std::make_unique<QWidget>();
        m_lock->resize(390, 844);
        m_home->resize(390, 844);
        platform::HostPluginRegistry::instance().hostReady({m_lock.get(), m_home.get()});
    }

    int wallpapersIn(const QWidget& container) const
    {
        return int(container.findChildren<AurivaneRootController*>(Qt::FindDirectChildrenOnly).size());
    }

    std::unique_ptr<QWidget> m_lock;
    std::unique_ptr<QWidget> m_home;
};

TEST_F(HookFixture, TheHookLayerStartsWhenTheHostIsReadyNotWhenTheLibraryLoads)
{
    EXPECT_EQ(wallpapersIn(*m_lock) + wallpapersIn(*m_home), 1);
}

TEST_F(HookFixture, EveryHostStateReachesItsOwnSetterAndNoOther)
{
    using Getter = bool (VivraWallpaperSettings::*)() const;
    struct Row {
        HostState state;
        const char* name;
        Getter flag;
    };
    const Row rows[] = {
        {HostState::lockScreen, "lock screen", &VivraWallpaperSettings::isLockScreenVisible},
        {HostState::homeScreen, "home screen", &VivraWallpaperSettings::isHomeScreenVisible},
        {HostState::lockScreenTransition, "lock-screen transition", &VivraWallpaperSettings::isLockScreenInTransition},
        {HostState::lockScreenCamera, "camera", &VivraWallpaperSettings::isLockScreenCameraVisible},
        {HostState::lockScreenEmergencyCall, "emergency call", &VivraWallpaperSettings::isLockScreenEmergencyCallVisible},
        {HostState::posterBoard, "poster board", &VivraWallpaperSettings::isPosterBoardVisible},
        {HostState::callScreen, "call screen", &VivraWallpaperSettings::isInCallServiceVisible},
        {HostState::screenOn, "screen on", &VivraWallpaperSettings::isScreenOn},
    };
    auto& registry = platform::HostPluginRegistry::instance();
    const VivraWallpaperSettings& settings = VivraWallpaperSettings::shared();
    const auto flags = [&] {
        std::vector<bool> values;
        for (const Row& row : rows)
            values.push_back((settings.*row.flag)());
        return values;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool active : {true, false, true}) {
            std::vector<bool> expected = flags();
            expected[&row - rows] = active;
            registry.setState(row.state, active);
            EXPECT_EQ(flags(), expected) << "set to " << active;
        }
        registry.setState(row.state, row.state == HostState::screenOn);
    }
    // The two flags the settings object keeps itself are never set by the layer.
    EXPECT_FALSE(settings.isInCall());
    EXPECT_FALSE(settings.isInLowPowerMode());
}

} // namespace
