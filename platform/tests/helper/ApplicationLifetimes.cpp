// Posts to the main queue around two application lifetimes, one after the other, and says on
// stdout which blocks ran: a late worker's blocks, posted after the first application has gone, are
// dropped and never run in the second.
#include "platform/MainQueue.h"

#include <QCoreApplication>

#include <cstdio>
#include <future>
#include <thread>

int main(int argc, char** argv)
{
    std::promise<void> firstGone;
    std::thread lateWorker;
    {
        QCoreApplication first(argc, argv);
        platform::mainAsync([] { std::puts("first block ran"); QCoreApplication::quit(); });
        lateWorker = std::thread([gone = firstGone.get_future()]() mutable {
            gone.wait();
            platform::mainAsync([] { std::puts("late block ran"); });
            // A late mainSync finds nothing to wait for.
            platform::mainSync([] { std::puts("late sync block ran"); });
        });
        first.exec();
    }
    firstGone.set_value();
    lateWorker.join();

    QCoreApplication second(argc, argv);
    platform::mainAsync([] { std::puts("second block ran"); QCoreApplication::quit(); });
    const int status = second.exec();
    std::fflush(stdout);
    return status;
}
