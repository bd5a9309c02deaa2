/*
 * Keeps one process-wide registry between the host and its plug-ins. Plug-ins add callbacks; the
 * host's hostReady, setState and setAppearance store the new value, then call every callback of
 * that kind. A process cache reset puts readiness, containers, states and appearance back to their
 * starting values, keeps all callbacks and queues every ready callback again for the next host.
 */
#include "platform/HostPluginRegistry.h"

#include "platform/ProcessCached.h"

#include <utility>

namespace platform {

HostPluginRegistry& HostPluginRegistry::instance()
{
    static HostPluginRegistry registry;
    return registry;
}

HostPluginRegistry::HostPluginRegistry()
{
    m_states[HostState::screenOn] = true;
    registerProcessCacheReset([this] { awaitNewHost(); });
}

void HostPluginRegistry::awaitNewHost()
{
    // The plug-ins stay loaded, so what they asked to run once the host is ready runs again for
    // the next host.
    m_ready = false;
    m_containers = {};
    m_states.clear();
    m_states[HostState::screenOn] = true;
    m_appearance = Appearance::unspecified;
    m_readyCallbacks = m_everyReadyCallback;
}

void HostPluginRegistry::onHostReady(ReadyCallback callback)
{
    // Kept here even when it runs at once, so awaitNewHost can queue it again for the next host.
    m_everyReadyCallback.push_back(callback);
    if (m_ready) {
        callback();
        return;
    }
    m_readyCallbacks.push_back(std::move(callback));
}

void HostPluginRegistry::onStateChanged(StateCallback callback)
{
    m_stateCallbacks.push_back(std::move(callback));
}

void HostPluginRegistry::onAppearanceChanged(AppearanceCallback callback)
{
    m_appearanceCallbacks.push_back(std::move(callback));
}

bool HostPluginRegistry::isActive(HostState state) const
{
    const auto it = m_states.find(state);
    return it != m_states.end() && it->second;
}

void HostPluginRegistry::hostReady(WallpaperContainers containers)
{
    m_containers = containers;
    // Ready is set before the callbacks run, so a ready callback registered by one of them runs at
    // once.
    m_ready = true;
    // A ready callback may register further callbacks, so run a detached list.
    auto callbacks = std::exchange(m_readyCallbacks, {});
    for (auto& callback : callbacks)
        callback();
}

void HostPluginRegistry::setState(HostState state, bool active)
{
    m_states[state] = active;
    // Looping over a copy stays valid when a callback adds another; one added now first hears the
    // next event.
    const auto callbacks = m_stateCallbacks;
    for (const auto& callback : callbacks)
        callback(state, active);
}

void HostPluginRegistry::setAppearance(Appearance appearance)
{
    m_appearance = appearance;
    const auto callbacks = m_appearanceCallbacks;
    for (const auto& callback : callbacks)
        callback(appearance);
}

} // namespace platform
