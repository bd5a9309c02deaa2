/*
 * Maps paths into the root by asking a library loaded at run time, once per process or per test
 * reset. When the library cannot be loaded, it falls back to a prefix taken from the environment.
 * The handle and function sit in one never-freed record behind a mutex, which both the lookup and
 * the testing override take.
 */
#include "platform/Libroot.h"

#include "platform/ProcessCached.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

constexpr std::size_t kResultBufferSize = 1024;

using JbRootPathFunction = const char* (*)(const char* path, char* resolvedPath);

struct Library {
    std::mutex lock; // guards file, handle and function
    std::string file = "libroot.so";
    bool tried = false;
    void* handle = nullptr;
    JbRootPathFunction function = nullptr;
};

Library& library()
{
    // The answer is kept once asked; a test case starts without it and with the library's name.
    static Library* const lib = [] {
        registerProcessCacheReset([] { setLibrootLibraryForTesting({}); });
        return new Library; // never destroyed, like the registration
    }();
    return *lib;
}

JbRootPathFunction loadFunction()
{
    Library& lib = library();
    std::lock_guard guard(lib.lock);
    // tried is set even when loading fails, so a missing library is tried once and not again until
    // the name is reset.
    if (!lib.tried) {
        lib.tried = true;
        lib.handle = dlopen(lib.file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib.handle)
            lib.function = reinterpret_cast<JbRootPathFunction>(dlsym(lib.handle, "libroot_jbrootpath"));
    }
    return lib.function;
}

std::string truncated(std::string text)
{
    if (text.size() >= kResultBufferSize)
        text.resize(kResultBufferSize - 1);
    return text;
}

} // namespace

std::string fallbackRootPrefix()
{
    // An empty variable counts as unset. The prefix comes from VIVRA_JBROOT_PREFIX first, then the
    // sandbox, then the default.
    if (const char* prefix = std::getenv("VIVRA_JBROOT_PREFIX"); prefix && *prefix)
        return prefix;
    if (const char* sandbox = std::getenv("VIVRA_TEST_SANDBOX"); sandbox && *sandbox)
        return std::string(sandbox) + "/var/jb";
    return "/var/jb";
}

std::string jbRootPath(const std::string& path)
{
    if (JbRootPathFunction function = loadFunction()) {
        char resolved[kResultBufferSize] = {};
        const char* result = function(path.c_str(), resolved);
        // A null answer from the library becomes an empty string, without the fallback.
        if (!result)
            return {};
        // strnlen reads at most 1023 bytes of the answer.
        return truncated(std::string(result, strnlen(result, kResultBufferSize - 1)));
    }
    if (!path.empty() && path.front() == '/')
        return truncated(fallbackRootPrefix() + path);
    return truncated(path);
}

void setLibrootLibraryForTesting(const std::string& file)
{
    Library& lib = library();
    std::lock_guard guard(lib.lock);
    // The old handle is closed and tried is cleared, so the next lookup loads the new file.
    if (lib.handle)
        dlclose(lib.handle);
    lib.file = file.empty() ? "libroot.so" : file;
    lib.tried = false;
    lib.handle = nullptr;
    lib.function = nullptr;
}

} // namespace platform
