#include "InBands_p.h"

#include "platform/GlobalQueue.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Hueprobe {

void inBands(int count, const std::function<void(int)>& work)
{
    struct Shared {
        std::mutex mutex; // guards next and running
        std::condition_variable idle;
        int next = 0;
        int running = 0;
    };
    const auto shared = std::make_shared<Shared>();
    const auto take = [count](Shared& s, const std::function<void(int)>& band) {
        for (;;) {
            int index;
            {
                const std::lock_guard lock(s.mutex);
                if (s.next >= count)
                    return;
                index = s.next++;
                ++s.running;
            }
            band(index);
            const std::lock_guard lock(s.mutex);
            if (--s.running == 0)
                s.idle.notify_all();
        }
    };
    // A reader still at work while the process ends (a sheet cancelled mid-load) may find the
    // global pool already gone: it works alone then.
    const bool poolAlive = QCoreApplication::instance() != nullptr && !QCoreApplication::closingDown();
    const int helpers = poolAlive ? std::min(count, QThread::idealThreadCount()) - 1 : 0;
    for (int i = 0; i < helpers; ++i)
        platform::globalAsync([shared, take, &work] { take(*shared, work); });
    take(*shared, work);
    std::unique_lock lock(shared->mutex);
    shared->idle.wait(lock, [&] { return shared->running == 0; });
}

} // namespace Hueprobe
