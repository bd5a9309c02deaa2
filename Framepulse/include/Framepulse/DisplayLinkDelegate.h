#pragma once

// Receives the frame clock's ticks. Held weakly by its DisplayLink, so implementers live in a
// std::shared_ptr.
class DisplayLinkDelegate {
public:
    virtual ~DisplayLinkDelegate() = default;

    // Called once per tick on the subscriber's own driver queue, never concurrently with itself.
    virtual void synchronization() = 0;
};
