/*
 * Provides one process-wide delegate, built on the first call to shared() and returned to every
 * caller.
 */
#include "Glowmesh/CALayerAnimationsDisablingDelegate.h"

CALayerAnimationsDisablingDelegate& CALayerAnimationsDisablingDelegate::shared()
{
    static CALayerAnimationsDisablingDelegate delegate;
    return delegate;
}
