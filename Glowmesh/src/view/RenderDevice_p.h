#pragma once

// The switch that stands in for "does this machine have a device the renderer can use". The CPU
// renderer always has one; tests turn it off to reach the empty view that a machine without one
// gets. Callable from any thread.
bool renderDeviceAvailable();
void setRenderDeviceAvailable(bool available);
