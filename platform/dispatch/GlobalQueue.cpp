#include "platform/GlobalQueue.h"

#include <QThreadPool>

#include <deque>
#include <mutex>

namespace platform {
namespace {

// Blocks wait here rather than inside the pool's own task: the pool hands its tasks over behind
// Qt's locks, which the thread sanitizer cannot see, and this lock it can.
struct PendingBlocks {
    std::mutex lock; // guards blocks
    std::deque<std::function<void()>> blocks;
};

PendingBlocks& pendingBlocks()
{
    static PendingBlocks* pending = new PendingBlocks; // outlives static destruction
    return *pending;
}

// One pool task per queued block, so each task finds one.
void runOnePendingBlock()
{
    std::function<void()> block;
    {
        PendingBlocks& pending = pendingBlocks();
        std::lock_guard guard(pending.lock);
        block = std::move(pending.blocks.front());
        pending.blocks.pop_front();
    }
    block();
}

} // namespace

void globalAsync(std::function<void()> block)
{
    {
        PendingBlocks& pending = pendingBlocks();
        std::lock_guard guard(pending.lock);
        pending.blocks.push_back(std::move(block));
    }
    QThreadPool::globalInstance()->start(&runOnePendingBlock);
}

} // namespace platform
