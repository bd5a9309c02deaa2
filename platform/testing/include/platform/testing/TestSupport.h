#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace platform::testing {

// Runs the main event loop until predicate holds or timeout passes; returns the predicate's value.
bool waitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs the main event loop for the given time.
void spinEventLoop(std::chrono::milliseconds duration);

// Runs the main event loop until every block queued on the main queue so far, from any thread, has
// run (they run in order); false when that takes longer than timeout.
bool drainMainQueue(std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The current test case's sandbox: a temporary folder that holds HOME and the XDG folders.
QString sandboxPath();

// The folder that holds the test programs and the project's executables.
QString buildBinaryDir();

} // namespace platform::testing
