// A libroot with a recognisable mapping, so the tests can tell it was asked.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) const char* libroot_jbrootpath(const char* path, char* resolvedPath)
{
    std::snprintf(resolvedPath, 1024, "/fake-root%s", path);
    return resolvedPath;
}
