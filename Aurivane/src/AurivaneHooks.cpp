#include "AurivaneHooks.h"

#include "Aurivane/AurivaneController.h"
#include "Aurivane/AurivaneRootController.h"
#include "Aurivane/AurivaneView.h"
#include "Aurivane/VivraWallpaperSettings.h"
#include "WallpaperMirror.h"

#include "shared/DisplayMode.h"
#include "shared/PreferenceKeys.h"

#include <platform/Device.h>

#include <cstdio>
#include <dlfcn.h>

namespace {

template <typename Function>
bool find(void* library, const char* name, Function* out)
{
    *out = reinterpret_cast<Function>(dlsym(library, name));
    if (!*out)
        std::fprintf(stderr, "aurivane: %s is missing; no wallpaper\n", name);
    return *out != nullptr;
}

} // namespace

// The dynamic loader runs this when the host loads the library, before the static objects of this
// library may exist (the loader's order within a library is not ours to rely on). So it only asks
// the host, through a registry that is built on first use, to start the hook layer once it is
// ready; the start reads the device and the preference table then.
__attribute__((constructor)) static void aurivaneLoaded()
{
    platform::HostPluginRegistry::instance().onHostReady(&AurivaneHooks::install);
}

AurivaneHooks::Process AurivaneHooks::processOf(const std::string& bundleIdentifier)
{
    if (platform::Device::isHomeScreenProcess(bundleIdentifier))
        return Process::homeScreen;
    if (platform::Device::isCarPlayProcess(bundleIdentifier))
        return Process::carPlay;
    return Process::other;
}

void AurivaneHooks::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    const Process process = processOf(platform::Device::current().bundleIdentifier);
    if (process == Process::other)
        return;
    // The settings application restarts the host after switching these, so the values read at
    // start hold for the life of the process.
    if (!PreferenceKeys::isEnabled.value())
        return;
    if (process == Process::carPlay && !PreferenceKeys::isCarPlayEnabled.value())
        return;
    const DisplayMode displayMode = DisplayMode::fromStoredValue(PreferenceKeys::displayMode.value());

    static AurivaneHooks* hooks = new AurivaneHooks(displayMode.showsLockScreen(), displayMode.showsHomeScreen());
    auto& registry = platform::HostPluginRegistry::instance();
    registry.onStateChanged([](platform::HostState state, bool active) { hooks->stateChanged(state, active); });
    registry.onAppearanceChanged([](platform::Appearance appearance) { hooks->appearanceChanged(appearance); });
    registry.onHostReady([] { hooks->hostReady(); });
}

AurivaneHooks::AurivaneHooks(bool showInLockScreen, bool showInHomeScreen)
    : m_showInLockScreen(showInLockScreen)
    , m_showInHomeScreen(showInHomeScreen)
{
}

bool AurivaneHooks::resolve(Runtime* runtime)
{
    // Our own file, opened again only to get a handle for the lookups by name.
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&AurivaneHooks::install), &self) || !self.dli_fname)
        return false;
    void* library = dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return false;
    const bool found = find(library, "VivraWallpaperSettings_sharedSettings", &runtime->sharedSettings)
        && find(library, "VivraWallpaperSettings_setIsLockScreenVisible", &runtime->setIsLockScreenVisible)
        && find(library, "VivraWallpaperSettings_setIsHomeScreenVisible", &runtime->setIsHomeScreenVisible)
        && find(library, "VivraWallpaperSettings_setIsLockScreenInTransition", &runtime->setIsLockScreenInTransition)
        && find(library, "VivraWallpaperSettings_setIsLockScreenCameraVisible", &runtime->setIsLockScreenCameraVisible)
        && find(library, "VivraWallpaperSettings_setIsLockScreenEmergencyCallVisible", &runtime->setIsLockScreenEmergencyCallVisible)
        && find(library, "VivraWallpaperSettings_setIsPosterBoardVisible", &runtime->setIsPosterBoardVisible)
        && find(library, "VivraWallpaperSettings_setIsInCallServiceVisible", &runtime->setIsInCallServiceVisible)
        && find(library, "VivraWallpaperSettings_setIsScreenOn", &runtime->setIsScreenOn)
        && find(library, "AurivaneRootController_new", &runtime->newRootController);
    dlclose(library); // drops only the extra reference taken above
    return found;
}

void AurivaneHooks::hostReady()
{
    if (!resolve(&m_runtime))
        return;
    m_settings = m_runtime.sharedSettings();

    auto& registry = platform::HostPluginRegistry::instance();
    for (auto state : {platform::HostState::screenOn, platform::HostState::lockScreen, platform::HostState::homeScreen,
                       platform::HostState::lockScreenTransition, platform::HostState::lockScreenCamera,
                       platform::HostState::lockScreenEmergencyCall, platform::HostState::posterBoard,
                       platform::HostState::callScreen})
        stateChanged(state, registry.isActive(state));

    const platform::WallpaperContainers containers = registry.wallpaperContainers();
    QWidget* first = m_showInLockScreen ? containers.lockScreen : containers.homeScreen;
    if (!first)
        return;
    m_rootController = m_runtime.newRootController(first);
    m_rootController->setGeometry(first->rect());
    m_rootController->show();
    placeWallpaper();
}

void AurivaneHooks::stateChanged(platform::HostState state, bool active)
{
    if (!m_settings)
        return;
    using platform::HostState;
    switch (state) {
    case HostState::lockScreen: m_runtime.setIsLockScreenVisible(m_settings, active); break;
    case HostState::homeScreen: m_runtime.setIsHomeScreenVisible(m_settings, active); break;
    case HostState::lockScreenTransition: m_runtime.setIsLockScreenInTransition(m_settings, active); break;
    case HostState::lockScreenCamera: m_runtime.setIsLockScreenCameraVisible(m_settings, active); break;
    case HostState::lockScreenEmergencyCall: m_runtime.setIsLockScreenEmergencyCallVisible(m_settings, active); break;
    case HostState::posterBoard: m_runtime.setIsPosterBoardVisible(m_settings, active); break;
    case HostState::callScreen: m_runtime.setIsInCallServiceVisible(m_settings, active); break;
    case HostState::screenOn: m_runtime.setIsScreenOn(m_settings, active); break;
    }
    if (state == HostState::lockScreen || state == HostState::homeScreen)
        placeWallpaper();
}

void AurivaneHooks::appearanceChanged(platform::Appearance appearance)
{
    auto* root = qobject_cast<AurivaneRootController*>(m_rootController.data());
    if (root)
        root->controller()->rootView()->setColorScheme(AurivaneView::colorSchemeOf(appearance));
}

void AurivaneHooks::placeWallpaper()
{
    if (!m_rootController)
        return;
    // One view: it moves to the background of the screen in front when that screen shows the
    // wallpaper, and otherwise stays where it is, hidden together with its screen.
    auto& registry = platform::HostPluginRegistry::instance();
    const platform::WallpaperContainers containers = registry.wallpaperContainers();
    QWidget* target = nullptr;
    const bool inLockScreen = m_showInLockScreen && registry.isActive(platform::HostState::lockScreen);
    const bool inHomeScreen = m_showInHomeScreen && registry.isActive(platform::HostState::homeScreen);
    if (inLockScreen)
        target = containers.lockScreen;
    else if (inHomeScreen)
        target = containers.homeScreen;
    if (target && target != m_rootController->parentWidget()) {
        m_rootController->setParent(target);
        m_rootController->setGeometry(target->rect());
        m_rootController->show();
    }
    mirrorWallpaper(inLockScreen && inHomeScreen ? containers.homeScreen : nullptr);
}

void AurivaneHooks::mirrorWallpaper(QWidget* container)
{
    // While both screens show (the lock screen slides over the home screen), the home screen's
    // part must show the wallpaper too, not the host's static image behind it.
    if (m_mirror && m_mirror->parentWidget() == container)
        return;
    delete m_mirror.data();
    if (!container)
        return;
    m_mirror = new WallpaperMirror(m_rootController, container);
    m_mirror->setGeometry(container->rect());
    m_mirror->show();
}
