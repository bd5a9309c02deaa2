/*
 * Converts 0–255 integer channels to a platform colour by dividing each by 255.
 */
#include "Glowmesh/VivraColors.h"

platform::PlatformColor VivraColors::make(int r, int g, int b, int a)
{
    return {double(r) / 255.0, double(g) / 255.0, double(b) / 255.0, double(a) / 255.0};
}
