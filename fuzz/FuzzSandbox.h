#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// Points HOME and the XDG folders at a fresh temporary folder, so that a target that reads or
// writes files never touches the user's own, whether it is fuzzed or replayed. The folder is
// removed when the process exits normally.
inline std::string enterFuzzSandbox()
{
    static std::string s_folder;
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/vivra-fuzz-XXXXXX";
    if (!::mkdtemp(folder.data()))
        std::abort();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        ::setenv(variable, folder.c_str(), 1);
    ::setenv("VIVRA_TEST_SANDBOX", folder.c_str(), 1);
    s_folder = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
    });
    return folder;
}
