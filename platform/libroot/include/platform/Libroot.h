#pragma once

#include <string>

namespace platform {

// The libroot stand-in: maps a path into the jailbreak root. The library "libroot.so" is loaded by
// name at run time and its libroot_jbrootpath asked; when the library or the function is missing,
// a path beginning with "/" gets the root prefix in front and any other path is left as it is.
// Results are cut to 1023 bytes, as with the library's 1024-byte buffer.
//
// The fallback root prefix is "/var/jb". Tests never reach it: the environment variable
// VIVRA_JBROOT_PREFIX replaces it, and inside a test sandbox (VIVRA_TEST_SANDBOX) the prefix is
// "<sandbox>/var/jb".
//
// Callable from any thread.
std::string jbRootPath(const std::string& path);

// The root prefix the fallback uses right now.
std::string fallbackRootPrefix();

// Tests: load this library file in place of "libroot.so" (empty restores the name).
void setLibrootLibraryForTesting(const std::string& file);

} // namespace platform
