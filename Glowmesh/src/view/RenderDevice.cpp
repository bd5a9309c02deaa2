/*
 * Holds the process-wide availability flag as an atomic, which starts true until something clears
 * it.
 */
#include "RenderDevice_p.h"

#include <atomic>

namespace {
std::atomic<bool> g_renderDeviceAvailable{true};
}

bool renderDeviceAvailable()
{
    return g_renderDeviceAvailable.load();
}

void setRenderDeviceAvailable(bool available)
{
    g_renderDeviceAvailable.store(available);
}
