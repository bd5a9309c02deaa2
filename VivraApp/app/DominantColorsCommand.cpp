#include "DominantColorsCommand.h"

#include <cstdio>

int runDominantColorsCommand(const QStringList&)
{
    std::fprintf(stderr, "Not available yet.\n");
    return 1;
}
