#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform::testing {

// Makes the program `process` starts end when this program ends, even when it dies: a stand-in left
// running would animate on with nobody to quit it. Header-only, so that benchmarks use it too.
inline void endWithThisProcess(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Ends the program `process` runs, if it still runs: asked first, killed when it has not ended
// within 5 s.
inline void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Whether this build runs under a sanitizer, which reserves terabytes of address space up front:
// no limit on a child's address space can apply there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// Makes the program `process` starts fail every allocation beyond `bytes` of address space, as a
// machine short of memory would. Replaces endWithThisProcess on the same process.
inline void limitAddressSpace(QProcess& process, rlim_t bytes)
{
    process.setChildProcessModifier([bytes] {
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    });
}

} // namespace platform::testing
