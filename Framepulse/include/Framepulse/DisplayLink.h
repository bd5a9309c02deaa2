#pragma once

#include "Framepulse/DisplayLinkDelegate.h"
#include "Framepulse/DisplayLinkDriver.h"

#include <memory>
#include <vector>

// A subscription to the process's frame clock. From construction until teardown() the clock
// source runs and every tick calls the delegate's synchronization() on this link's own queue
// (labelled "xy.halcyra.vsync"). Ticks that find no live delegate are dropped.
// Created and destroyed on any thread; one DisplayLink is used from one thread at a time.
class DisplayLink {
public:
    DisplayLink();
    ~DisplayLink(); // calls teardown()

    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Sets the delegate, held weakly; an empty pointer clears it while the subscription stays.
    // Callable from any thread, also while ticks are delivered.
    void delegatingObject(std::weak_ptr<DisplayLinkDelegate> delegate);
    std::weak_ptr<DisplayLinkDelegate> delegatingObject() const;

    // Ends the subscription and drops the driver; no delivery starts afterwards, ticks still
    // queued included. A delivery already running on the queue finishes (it holds the delegate
    // strongly meanwhile); teardown() never waits for it. Calling it again does nothing.
    void teardown();

    // The owned driver (borrowed), none after teardown().
    DisplayLinkDriver* driver() const { return m_driver.get(); }

private:
    struct Delegation; // shared with the sink, which holds it weakly
    std::shared_ptr<Delegation> m_delegation;
    std::shared_ptr<DisplayLinkDriver> m_driver;
    std::vector<DisplayLinkDriver::Subscription> m_driverSubscription;
};
