/*
 * A test delegate that records how many ticks completed, which threads they ran on, and whether
 * any ran off an expected queue, on the main thread, or overlapping another. hold() arms a gate
 * that blocks only the next tick until release(). The gate is a one-shot promise read through a
 * shared_future.
 */
#pragma once

#include "Framepulse/DisplayLinkDelegate.h"

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <thread>

// Counts its ticks and notes where they ran. With hold(), its first tick waits until release().
class RecordingDelegate : public DisplayLinkDelegate {
public:
    explicit RecordingDelegate(const platform::SerialQueue* expectedQueue = nullptr)
        : m_expectedQueue(expectedQueue)
    {
    }

    void synchronization() override
    {
        // m_running counts the ticks inside this method; a nonzero value before the increment
        // means two ran at once.
        if (m_running.fetch_add(1) != 0)
            m_overlapped = true;
        {
            std::lock_guard guard(m_lock);
            m_threads.insert(std::this_thread::get_id());
            if (m_expectedQueue && !m_expectedQueue->isCurrent())
                m_offQueue = true;
            if (platform::isMainThread())
                m_onMain = true;
        }
        // exchange(false) disarms the gate, so each hold() blocks at most one tick. m_count rises
        // only after the wait, so a held tick is not yet counted.
        if (m_holding.exchange(false)) {
            m_entered = true;
            m_released.wait();
        }
        ++m_count;
        m_running.fetch_sub(1);
    }

    void hold() { m_holding = true; }
    // The promise can be fulfilled only once, and a second release() would throw.
    void release() { m_release.set_value(); }
    bool entered() const { return m_entered.load(); }

    int count() const { return m_count.load(); }
    bool overlapped() const { return m_overlapped.load(); }
    std::set<std::thread::id> threads() const
    {
        std::lock_guard guard(m_lock);
        return m_threads;
    }
    bool ranOffItsQueue() const
    {
        std::lock_guard guard(m_lock);
        return m_offQueue;
    }
    bool ranOnMain() const
    {
        std::lock_guard guard(m_lock);
        return m_onMain;
    }

private:
    const platform::SerialQueue* const m_expectedQueue;
    std::atomic<int> m_count{0};
    std::atomic<int> m_running{0};
    std::atomic<bool> m_overlapped{false};
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_entered{false};
    std::promise<void> m_release;
    // Initialised from m_release, which is declared just above and so is constructed first.
    std::shared_future<void> m_released = m_release.get_future().share();
    mutable std::mutex m_lock; // guards the fields below
    std::set<std::thread::id> m_threads;
    bool m_offQueue = false;
    bool m_onMain = false;
};
