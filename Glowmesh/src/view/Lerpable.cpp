/*
 * Linear interpolation for colours, floats and doubles. The colour version clamps percent to 0…1
 * and keeps from's space, while the numeric versions also extrapolate outside that range.
 */
#include "Glowmesh/Lerpable.h"

Tincture lerp(const Tincture& from, const Tincture& to, double percent)
{
    if (percent <= 0)
        return from;
    if (percent >= 1)
        return to;
    Tincture blended{{}, from.space};
    for (int i = 0; i < 4; ++i)
        blended.v[i] = from.v[i] + (to.v[i] - from.v[i]) * percent;
    return blended;
}

float lerp(float from, float to, double percent)
{
    return from + (to - from) * float(percent);
}

double lerp(double from, double to, double percent)
{
    return from + (to - from) * percent;
}
