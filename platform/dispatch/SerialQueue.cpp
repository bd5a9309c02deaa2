#include "platform/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

#include <pthread.h>

#include <thread>

namespace platform {

struct SerialQueue::State {
    explicit State(std::string queueLabel)
        : label(std::move(queueLabel))
    {
    }

    const std::string label;
    std::mutex blocksLock; // guards blocks and stopping
    std::condition_variable blocksChanged;
    std::deque<std::function<void()>> blocks;
    bool stopping = false;
};

namespace {

thread_local const void* t_currentQueue = nullptr;

void runQueue(const std::shared_ptr<SerialQueue::State>& state)
{
    // Thread names are limited to 15 characters.
    pthread_setname_np(pthread_self(), state->label.substr(0, 15).c_str());
    t_currentQueue = state.get();
    std::unique_lock lock(state->blocksLock);
    for (;;) {
        state->blocksChanged.wait(lock, [&] { return state->stopping || !state->blocks.empty(); });
        if (state->blocks.empty())
            break; // stopping, and everything queued has run
        std::function<void()> block = std::move(state->blocks.front());
        state->blocks.pop_front();
        lock.unlock();
        block();
        block = nullptr; // release what the block captured outside the lock
        lock.lock();
    }
    t_currentQueue = nullptr;
}

} // namespace

SerialQueue::SerialQueue(std::string label)
    : m_state(std::make_shared<State>(std::move(label)))
{
    std::thread([state = m_state] { runQueue(state); }).detach();
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard guard(m_state->blocksLock);
        m_state->stopping = true;
    }
    m_state->blocksChanged.notify_one();
}

const std::string& SerialQueue::label() const
{
    return m_state->label;
}

void SerialQueue::async(std::function<void()> block)
{
    // The block may hold the last owner of this queue and run before we return, so everything
    // after the push goes through our own reference to the state, never through this.
    const std::shared_ptr<State> state = m_state;
    {
        std::lock_guard guard(state->blocksLock);
        state->blocks.push_back(std::move(block));
    }
    state->blocksChanged.notify_one();
}

void SerialQueue::sync(const std::function<void()>& block)
{
    if (isCurrent()) {
        block();
        return;
    }
    std::promise<void> done;
    async([&] {
        block();
        done.set_value();
    });
    done.get_future().wait();
}

bool SerialQueue::isCurrent() const
{
    return t_currentQueue == m_state.get();
}

} // namespace platform
