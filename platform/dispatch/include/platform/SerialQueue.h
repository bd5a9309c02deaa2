#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// A labelled serial queue: one worker thread runs the blocks one at a time, in the order they were
// queued. Destroying the queue never waits: the blocks already queued still run, then the worker
// ends by itself. A block may be waiting for the main thread while the main thread lets go of its
// queue, so waiting here could deadlock; blocks that outlive their owner must hold it weakly.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const;

    // Callable from any thread.
    void async(std::function<void()> block);
    // Runs block on the queue and waits for it; inline when already on this queue.
    void sync(const std::function<void()>& block);
    // True when called from a block running on this queue.
    bool isCurrent() const;

    struct State; // opaque; shared with the worker thread

private:
    // Shared with the worker, which may outlive this object when the last owner lets go from
    // inside one of the queue's own blocks.
    std::shared_ptr<State> m_state;
};

} // namespace platform
