#pragma once

#include <string_view>

// Answers every layer action with "no action", so that size and frame changes of the drawing
// surface apply at once. The surface never animates anything, so this only records the rule.
class CALayerAnimationsDisablingDelegate {
public:
    // One instance made on first use; nothing in the renderer uses it (each link has its own).
    static CALayerAnimationsDisablingDelegate& shared();

    // The action for key on a layer: always none.
    bool action(std::string_view key) const
    {
        (void)key;
        return false;
    }
};
