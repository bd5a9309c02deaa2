/*
 * Gives each link its own fan-out of registry ticks. The registry calls synchronize, which queues
 * one block on the driver's serial queue; that block snapshots the subscribed sinks and calls each
 * in order. Sinks live in a Subject shared by Subscriptions and queued blocks, so a block that
 * runs after the driver is gone still has them. A Subscription is a movable token that erases its
 * sink when cancelled or destroyed. A driver registers with the registry in create() and removes
 * its entry in its destructor.
 */
#include "Framepulse/DisplayLinkDriver.h"

#include "Framepulse/DisplayLinkDriverHelperBase.h"

#include "platform/SerialQueue.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

// The subject: the sinks that every tick block calls when it runs.
struct DisplayLinkDriver::Subscription::Subject {
    std::mutex sinksLock; // guards sinks and nextToken
    // Each sink is shared so that a tick can call its snapshot after releasing the lock, even
    // while a cancel erases the entry.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const std::function<void()>>>> sinks;
    // Starts at 1 because a token of 0 marks a Subscription that is empty, moved from or already
    // cancelled.
    std::uint64_t nextToken = 1;
    // Counts blocks that are queued and not yet begun; relaxed ordering, so it is only a count,
    // not a synchronization point.
    std::atomic<std::size_t> pendingTicks{0}; // queued, not started
};

DisplayLinkDriver::Subscription::Subscription(std::weak_ptr<Subject> subject, std::uint64_t token)
    : m_subject(std::move(subject))
    , m_token(token)
{
}

DisplayLinkDriver::Subscription::~Subscription()
{
    cancel();
}

DisplayLinkDriver::Subscription::Subscription(Subscription&& other) noexcept
    : m_subject(std::move(other.m_subject))
    , m_token(std::exchange(other.m_token, 0))
{
}

DisplayLinkDriver::Subscription& DisplayLinkDriver::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // The sink this Subscription held before is erased, not left behind, before it takes over
        // the other's.
        cancel();
        m_subject = std::move(other.m_subject);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

void DisplayLinkDriver::Subscription::cancel()
{
    // Both fields are cleared before the check, so a second cancel returns at once; if the subject
    // is gone, there is nothing left to erase.
    const std::uint64_t token = std::exchange(m_token, 0);
    std::shared_ptr<Subject> subject = std::exchange(m_subject, {}).lock();
    if (!subject || token == 0)
        return;
    std::lock_guard guard(subject->sinksLock);
    // A sink cancelled while a tick is running may still be called once from that tick's snapshot.
    std::erase_if(subject->sinks, [&](const auto& sink) { return sink.first == token; });
}

std::shared_ptr<DisplayLinkDriver> DisplayLinkDriver::create()
{
    DisplayLinkDriverHelperBase& registry = DisplayLinkDriverHelperBase::processRegistry();
    std::shared_ptr<DisplayLinkDriver> driver(new DisplayLinkDriver(registry));
    // Registering adds a weak entry and starts the source, so the new driver receives ticks with
    // no further call.
    registry.delegate(driver);
    return driver;
}

DisplayLinkDriver::DisplayLinkDriver(DisplayLinkDriverHelperBase& registry)
    : m_id(QUuid::createUuid())
    , m_dispatchQueue(std::make_shared<platform::SerialQueue>(kQueueLabel))
    , m_synchronizationSubject(std::make_shared<Subscription::Subject>())
    , m_registry(registry)
{
}

DisplayLinkDriver::~DisplayLinkDriver()
{
    // weak_from_this still compares equal by owner during destruction, so removeEntry can find
    // this entry even though it can no longer be locked.
    m_registry.removeEntry(weak_from_this());
}

DisplayLinkDriver::Subscription DisplayLinkDriver::sink(std::function<void()> receiveValue)
{
    auto shared = std::make_shared<const std::function<void()>>(std::move(receiveValue));
    std::lock_guard guard(m_synchronizationSubject->sinksLock);
    // Tokens rise and are never reused within one driver; for example, the first two sinks get 1
    // and 2.
    const std::uint64_t token = m_synchronizationSubject->nextToken++;
    m_synchronizationSubject->sinks.emplace_back(token, std::move(shared));
    return Subscription(m_synchronizationSubject, token);
}

void DisplayLinkDriver::synchronize()
{
    // The block keeps the queue alive (see m_dispatchQueue) but not the driver.
    m_synchronizationSubject->pendingTicks.fetch_add(1, std::memory_order_relaxed);
    m_dispatchQueue->async([queue = m_dispatchQueue, subject = m_synchronizationSubject] {
        // Decremented as the block starts, so only waiting blocks are counted; with one tick
        // running and two queued behind it, the count reads 2.
        subject->pendingTicks.fetch_sub(1, std::memory_order_relaxed);
        std::vector<std::shared_ptr<const std::function<void()>>> sinks;
        {
            // Copied under the lock and called outside it, so a sink may subscribe or cancel
            // without deadlocking.
            std::lock_guard guard(subject->sinksLock);
            sinks.reserve(subject->sinks.size());
            for (const auto& sink : subject->sinks)
                sinks.push_back(sink.second);
        }
        for (const auto& receiveValue : sinks)
            (*receiveValue)();
    });
}

std::size_t DisplayLinkDriver::pendingTicks() const
{
    return m_synchronizationSubject->pendingTicks.load(std::memory_order_relaxed);
}

bool DisplayLinkDriver::isSourceRunning() const
{
    // Asks the shared registry, so the answer is about the process's source, not this driver
    // alone.
    return m_registry.isRunning();
}
