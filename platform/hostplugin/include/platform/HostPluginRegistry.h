#pragma once

#include <functional>
#include <map>
#include <vector>

class QWidget;

namespace platform {

// What the home-screen host shows. Each state begins (true) and ends (false); screenOn starts true,
// everything else false.
enum class HostState {
    lockScreen,
    homeScreen,
    lockScreenTransition,
    lockScreenCamera,
    lockScreenEmergencyCall,
    posterBoard,
    callScreen,
    screenOn,
};

// The host's own light or dark setting.
enum class Appearance { unspecified, light, dark };

// The background layers of the host's two screens. A plug-in may put its wallpaper into either;
// the host keeps them for its lifetime, hides a layer together with its screen and paints its
// static wallpaper in a layer that holds nothing else. Where a wallpaper view has the Qt properties
// "animating" (bool) and "presentedFrames" (qulonglong), the host reports them to its testers.
struct WallpaperContainers {
    QWidget* lockScreen = nullptr;
    QWidget* homeScreen = nullptr;
};

// The meeting point of the home-screen host and the plug-ins it loads. Both link this library, so
// they share the one registry: a plug-in's load-time initialiser registers its callbacks here, and
// the host reports its events here. Main thread only, callbacks included.
class HostPluginRegistry {
public:
    static HostPluginRegistry& instance();

    using ReadyCallback = std::function<void()>;
    using StateCallback = std::function<void(HostState state, bool active)>;
    using AppearanceCallback = std::function<void(Appearance appearance)>;

    // Plug-in side. onHostReady runs once the host has built its screens, at once when it already
    // has. Callbacks live as long as the process.
    void onHostReady(ReadyCallback callback);
    void onStateChanged(StateCallback callback);
    void onAppearanceChanged(AppearanceCallback callback);

    bool isHostReady() const { return m_ready; }
    WallpaperContainers wallpaperContainers() const { return m_containers; }
    bool isActive(HostState state) const;
    Appearance appearance() const { return m_appearance; }

    // Host side. Every setState is an event for the observers, also when the state had that value.
    void hostReady(WallpaperContainers containers);
    void setState(HostState state, bool active);
    void setAppearance(Appearance appearance);

private:
    HostPluginRegistry();
    // Back to the state of a process whose host has not started (between test cases).
    void awaitNewHost();

    bool m_ready = false;
    WallpaperContainers m_containers;
    std::map<HostState, bool> m_states;
    Appearance m_appearance = Appearance::unspecified;
    std::vector<ReadyCallback> m_readyCallbacks;     // waiting for the host
    std::vector<ReadyCallback> m_everyReadyCallback; // also those that ran
    std::vector<StateCallback> m_stateCallbacks;
    std::vector<AppearanceCallback> m_appearanceCallbacks;
};

} // namespace platform
