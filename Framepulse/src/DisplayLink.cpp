/*
 * Connects one DisplayLink to a fresh driver from the process registry. The driver's sink looks up
 * the current delegate on each tick and calls its synchronization on the driver's queue. The
 * delegate is held weakly and may be swapped from any thread under delegateLock. Teardown cancels
 * the subscription before dropping the driver.
 */
#include "Framepulse/DisplayLink.h"

#include <mutex>

// The part of a DisplayLink that its sink reaches: held weakly there, so the subscription keeps
// neither the link nor the delegate alive.
struct DisplayLink::Delegation {
    mutable std::mutex delegateLock; // guards delegate
    std::weak_ptr<DisplayLinkDelegate> delegate;
};

DisplayLink::DisplayLink()
    : m_delegation(std::make_shared<Delegation>())
{
    std::shared_ptr<DisplayLinkDriver> driver = DisplayLinkDriver::create();
    // The sink captures only a weak Delegation, so a tick that runs while the link is being
    // destroyed finds nothing and returns.
    m_driverSubscription.push_back(driver->sink([weak = std::weak_ptr<Delegation>(m_delegation)] {
        const std::shared_ptr<Delegation> delegation = weak.lock();
        if (!delegation)
            return;
        std::shared_ptr<DisplayLinkDelegate> delegate;
        {
            // The delegate is locked under the mutex but called outside it, so a synchronization
            // that sets a new delegate does not deadlock.
            std::lock_guard guard(delegation->delegateLock);
            delegate = delegation->delegate.lock();
        }
        if (delegate)
            delegate->synchronization();
    }));
    m_driver = std::move(driver);
}

DisplayLink::~DisplayLink()
{
    teardown();
}

void DisplayLink::delegatingObject(std::weak_ptr<DisplayLinkDelegate> delegate)
{
    std::lock_guard guard(m_delegation->delegateLock);
    m_delegation->delegate = std::move(delegate);
}

std::weak_ptr<DisplayLinkDelegate> DisplayLink::delegatingObject() const
{
    std::lock_guard guard(m_delegation->delegateLock);
    return m_delegation->delegate;
}

void DisplayLink::teardown()
{
    // Cancelled first so that no later tick reaches this link; releasing the driver afterwards
    // unregisters it from the registry if nothing else holds it.
    for (DisplayLinkDriver::Subscription& subscription : m_driverSubscription)
        subscription.cancel();
    m_driverSubscription.clear();
    m_driver.reset();
}
