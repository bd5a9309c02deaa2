#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace platform::testing {

// Makes the program `process` starts end when this program ends, even when it dies: a stand-in left
// running would animate on with nobody to quit it. Header-only, so that benchmarks use it too.
inline void endWithThisProcess(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace platform::testing
