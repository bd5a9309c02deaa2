#include "Framepulse/DisplayLinkDriverHelperBase.h"

#include "Framepulse/CADisplayLinkDriverHelper.h"
#include "Framepulse/DisplayLinkDriver.h"
#include "Framepulse/FakeDisplayLinkDriverHelper.h"

#include "platform/Device.h"
#include "platform/ProcessCached.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<DisplayLinkDriverHelperBase*> g_testingRegistry{nullptr};

[[noreturn]] void fatalError(const char* message)
{
    std::fprintf(stderr, "Fatal error: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

// Identity of the driver itself, which still holds for a driver that is being destroyed.
template <typename Other>
bool sameDriver(const std::weak_ptr<DisplayLinkDriver>& a, const std::weak_ptr<Other>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

DisplayLinkDriverHelperBase::DisplayLinkDriverHelperBase()
    : m_id(QUuid::createUuid())
{
}

DisplayLinkDriverHelperBase::~DisplayLinkDriverHelperBase() = default;

bool DisplayLinkDriverHelperBase::prefersTimerSource(const platform::Device& device)
{
    return device.isCarPlayProcess() || device.idiom == platform::Device::Idiom::carPlay;
}

DisplayLinkDriverHelperBase& DisplayLinkDriverHelperBase::processRegistry()
{
    if (DisplayLinkDriverHelperBase* registry = g_testingRegistry.load(std::memory_order_acquire))
        return *registry;
    // Both sources live for the process, so drivers made before a test forgets the choice keep theirs.
    static auto* const chosen = new platform::ProcessCached<DisplayLinkDriverHelperBase*>([] {
        return prefersTimerSource(platform::Device::current())
            ? static_cast<DisplayLinkDriverHelperBase*>(&FakeDisplayLinkDriverHelper::shared())
            : static_cast<DisplayLinkDriverHelperBase*>(&CADisplayLinkDriverHelper::shared());
    });
    return *chosen->value();
}

void DisplayLinkDriverHelperBase::setProcessRegistryForTesting(DisplayLinkDriverHelperBase* registry)
{
    g_testingRegistry.store(registry, std::memory_order_release);
}

void DisplayLinkDriverHelperBase::delegate(const std::shared_ptr<DisplayLinkDriver>& driver)
{
    const std::weak_ptr<DisplayLinkDriver> entry = driver;
    std::size_t count = 0;
    {
        std::lock_guard guard(m_lock);
        std::vector<WeakBox> live;
        live.reserve(m_referenceHolder.size() + 1);
        for (const WeakBox& box : m_referenceHolder) {
            // Compared by identity, never by locking: a strong reference taken here could be the
            // last one and would destroy its driver, which takes this lock, under this lock.
            if (!box.object.expired() && !sameDriver(box.object, entry))
                live.push_back(box);
        }
        live.emplace_back(entry);
        m_referenceHolder = std::move(live);
        count = m_referenceHolder.size();
    }
    if (count != 0)
        startDisplayLink();
}

void DisplayLinkDriverHelperBase::remove(const DisplayLinkDriver& driver)
{
    removeEntry(driver.weak_from_this());
}

void DisplayLinkDriverHelperBase::removeEntry(const std::weak_ptr<const DisplayLinkDriver>& driver)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_referenceHolder, [&](const WeakBox& box) { return sameDriver(box.object, driver); });
}

void DisplayLinkDriverHelperBase::dispatchUpdate()
{
    std::vector<std::shared_ptr<DisplayLinkDriver>> live;
    {
        std::lock_guard guard(m_lock);
        live.reserve(m_referenceHolder.size());
        for (const WeakBox& box : m_referenceHolder) {
            if (auto driver = box.object.lock()) {
                driver->synchronize();
                live.push_back(std::move(driver));
            }
        }
    }
    // Our references are let go outside the lock: one of them may be the last, and a driver's
    // destruction takes the lock.
    live.clear();
    reclaimComputeResourceIfPossible();
}

void DisplayLinkDriverHelperBase::reclaimComputeResourceIfPossible()
{
    if (pruneAndCount() != 0)
        return;
    stopDisplayLink();
    // A driver that registered on another thread between the count and the stop found the
    // source still running and did not start it; without this second look it would never tick.
    if (pruneAndCount() != 0)
        startDisplayLink();
}

std::size_t DisplayLinkDriverHelperBase::pruneAndCount()
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_referenceHolder, [](const WeakBox& box) { return box.object.expired(); });
    return m_referenceHolder.size();
}

void DisplayLinkDriverHelperBase::startDisplayLink()
{
    fatalError("Subclasses need to implement the `startDisplayLink()` method.");
}

void DisplayLinkDriverHelperBase::stopDisplayLink()
{
    fatalError("Subclasses need to implement the `stopDisplayLink()` method.");
}

bool DisplayLinkDriverHelperBase::isRunning() const
{
    fatalError("Subclasses need to implement the `isRunning()` method.");
}

std::vector<WeakBox> DisplayLinkDriverHelperBase::referenceHolder() const
{
    std::lock_guard guard(m_lock);
    return m_referenceHolder;
}
