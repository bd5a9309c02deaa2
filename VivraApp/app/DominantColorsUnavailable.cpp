#include "DominantColorsCommand.h"

#include <cstdio>

// Built only where the colour package is missing from the build.
int runDominantColorsCommand(const QStringList&)
{
    std::fprintf(stderr, "vivra was built without the dominant-colors action.\n");
    return 1;
}
