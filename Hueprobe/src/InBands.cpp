#include "InBands_p.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace Hueprobe {

void inBands(int count, const std::function<void(int)>& work)
{
    std::atomic<int> next = 0;
    std::atomic<bool> failed = false;
    std::mutex failureMutex; // guards failure
    std::exception_ptr failure;
    const auto take = [&] {
        try {
            for (int index; !failed && (index = next++) < count;)
                work(index);
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    };
    // Threads of its own rather than the global pool's: a thread that cannot be had (memory
    // short) is known at once and its bands are done here, where the pool would keep the task
    // queued for ever and wait for it as the application ends.
    std::vector<std::thread> helpers;
    try {
        const int wanted = std::min(count, QThread::idealThreadCount()) - 1;
        helpers.reserve(std::size_t(std::max(wanted, 0)));
        for (int i = 0; i < wanted; ++i)
            helpers.emplace_back(take);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    take();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Hueprobe
