#pragma once

#include <cstdint>

// Running totals of the fast kernel in this process: frames filled, their pixels, and the time
// threads spent filling them (CPU time inside the row loops, summed over threads).
// When the environment names a file in GLOWMESH_KERNEL_STATS, the totals are kept in that file,
// mapped shared, as three native 64-bit integers in this order, so a benchmark can read them from
// outside the process.
struct KernelStats {
    std::uint64_t frames = 0;
    std::uint64_t pixels = 0;
    std::uint64_t busyNs = 0;
};

// May be called from any thread.
KernelStats kernelStats();
