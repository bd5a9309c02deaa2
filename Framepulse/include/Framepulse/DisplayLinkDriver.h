#pragma once

#include "platform/SerialQueue.h"

#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class DisplayLinkDriverHelperBase;

// One subscriber's end of the frame clock: every tick of the process's clock source reaches the
// driver's subscribers as its own block on the driver's own serial queue, so a slow subscriber
// makes its own ticks wait but never loses or merges them.
// Created and destroyed on any thread; it registers with the process's registry on creation and
// leaves it on destruction.
class DisplayLinkDriver : public std::enable_shared_from_this<DisplayLinkDriver> {
public:
    static constexpr const char* kQueueLabel = "xy.halcyra.vsync";

    // Ends delivery to one sink when cancelled or destroyed. Move-only.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription();
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        // Callable from any thread. A delivery already running finishes; none starts after.
        void cancel();

    private:
        friend class DisplayLinkDriver;
        struct Subject;
        Subscription(std::weak_ptr<Subject> subject, std::uint64_t token);

        std::weak_ptr<Subject> m_subject;
        std::uint64_t m_token = 0;
    };

    // Builds the queue and registers the new driver with the process's registry, which starts
    // the clock source. Callable from any thread.
    static std::shared_ptr<DisplayLinkDriver> create();
    ~DisplayLinkDriver();

    DisplayLinkDriver(const DisplayLinkDriver&) = delete;
    DisplayLinkDriver& operator=(const DisplayLinkDriver&) = delete;

    const QUuid& id() const { return m_id; }
    platform::SerialQueue& dispatchQueue() const { return *m_dispatchQueue; }

    // The publisher: receiveValue runs on dispatchQueue() once for every synchronize() from now
    // until the subscription ends. Callable from any thread.
    [[nodiscard]] Subscription sink(std::function<void()> receiveValue);

    // One tick: queues one block on dispatchQueue() and returns. Callable from any thread; the
    // registry calls it on the clock's thread.
    void synchronize();

    // Ticks queued on dispatchQueue() that have not started yet; read inside a delivery, the ones
    // waiting behind it. Subscribers pace themselves by it. Callable from any thread.
    std::size_t pendingTicks() const;
    // Whether the clock source it joined is meant to tick now. Callable from any thread.
    bool isSourceRunning() const;

private:
    DisplayLinkDriver(DisplayLinkDriverHelperBase& registry);

    const QUuid m_id;
    // Shared with every queued tick, so that the last owner may be a tick on the queue itself and
    // a driver dropped on the main thread never waits for a subscriber that waits for main.
    std::shared_ptr<platform::SerialQueue> m_dispatchQueue;
    std::shared_ptr<Subscription::Subject> m_synchronizationSubject;
    DisplayLinkDriverHelperBase& m_registry; // the registry it joined; lives for the process
};
