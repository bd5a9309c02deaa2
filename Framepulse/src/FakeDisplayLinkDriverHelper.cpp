/*
 * Fixed-rate registry: a PeriodicSource whose interval is always kInterval, with start and stop
 * taken under the base lock and each tick handed to dispatchUpdate.
 */
#include "Framepulse/FakeDisplayLinkDriverHelper.h"

#include "PeriodicSource_p.h"

FakeDisplayLinkDriverHelper& FakeDisplayLinkDriverHelper::shared()
{
    // Never freed: the timer points back at it.
    static FakeDisplayLinkDriverHelper* helper = new FakeDisplayLinkDriverHelper;
    return *helper;
}

FakeDisplayLinkDriverHelper::FakeDisplayLinkDriverHelper()
    : m_timer(std::make_unique<PeriodicSource>([] { return kInterval; }, [this] { timerFired(); }))
{
}

FakeDisplayLinkDriverHelper::~FakeDisplayLinkDriverHelper() = default;

void FakeDisplayLinkDriverHelper::startDisplayLink()
{
    std::lock_guard guard(m_lock);
    m_timer->start();
}

void FakeDisplayLinkDriverHelper::stopDisplayLink()
{
    std::lock_guard guard(m_lock);
    m_timer->stop();
}

// Reads the request flag, which may run ahead of the main-thread timer.
bool FakeDisplayLinkDriverHelper::isRunning() const
{
    return m_timer->isRequested();
}

void FakeDisplayLinkDriverHelper::timerFired()
{
    dispatchUpdate();
}
