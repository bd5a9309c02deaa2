#pragma once

#include "Framepulse/WeakBox.h"

#include <QUuid>

#include <memory>
#include <mutex>
#include <vector>

namespace platform {
struct Device;
}

// The process-wide registry of drivers and owner of the clock source. The source runs while at
// least one driver is registered; the first tick that finds none left stops it.
// Every member is callable from any thread unless it says otherwise. The lock is non-recursive:
// startDisplayLink() and stopDisplayLink() take it themselves, so delegate() and
// reclaimComputeResourceIfPossible() let go of it before they call them.
class DisplayLinkDriverHelperBase {
public:
    virtual ~DisplayLinkDriverHelperBase();

    DisplayLinkDriverHelperBase(const DisplayLinkDriverHelperBase&) = delete;
    DisplayLinkDriverHelperBase& operator=(const DisplayLinkDriverHelperBase&) = delete;

    // The registry of this process, chosen once on first use (tests forget the choice between
    // cases): the 1/60 s timer in the CarPlay processes and on the CarPlay idiom, the display link
    // otherwise.
    static DisplayLinkDriverHelperBase& processRegistry();
    // The rule behind that choice.
    static bool prefersTimerSource(const platform::Device& device);
    // Lets a test drive ticks itself: drivers created from now on join registry (nullptr goes
    // back to the process's own choice). The registry must outlive those drivers.
    static void setProcessRegistryForTesting(DisplayLinkDriverHelperBase* registry);

    const QUuid& id() const { return m_id; }

    // Registers driver (once, at the end of the list) and starts the source.
    void delegate(const std::shared_ptr<DisplayLinkDriver>& driver);
    // Unregisters driver; the source keeps running until the next tick.
    void remove(const DisplayLinkDriver& driver);
    // One tick: synchronize() on every live driver in registration order, then
    // reclaimComputeResourceIfPossible().
    void dispatchUpdate();
    // Prunes dead entries and stops the source when none is left.
    void reclaimComputeResourceIfPossible();

    // Implemented by the concrete registries; both are idempotent and take the lock themselves.
    virtual void startDisplayLink();
    virtual void stopDisplayLink();
    // Whether the source is meant to tick now: a registry may stop it while drivers remain (the
    // display link in the background).
    virtual bool isRunning() const;

    // A copy of the entries in registration order, dead ones included until the next pruning.
    std::vector<WeakBox> referenceHolder() const;

protected:
    DisplayLinkDriverHelperBase();

    // Guards m_referenceHolder and the concrete registries' clock source.
    mutable std::mutex m_lock;

private:
    friend class DisplayLinkDriver;
    // A destroyed driver can no longer be locked, so it leaves by identity.
    void removeEntry(const std::weak_ptr<const DisplayLinkDriver>& driver);
    std::size_t pruneAndCount();

    const QUuid m_id;
    std::vector<WeakBox> m_referenceHolder;
};
