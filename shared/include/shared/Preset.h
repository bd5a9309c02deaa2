#pragma once

#include "platform/PlatformColor.h"

#include <QString>

#include <vector>

// Everything the wallpaper can show: a name to store, a title to show and the colours to draw.
// Implemented by RendererPreset (the renderer's built-in presets), VivraPresetExtended and
// VivraPresetUserDefined.
class Preset {
public:
    virtual ~Preset() = default;

    // The name stored in the preferences and resolved by PresetManager::lookupPreset.
    virtual QString rawValue() const = 0;
    virtual QString title() const = 0;
    virtual std::vector<platform::PlatformColor> displayColors() const = 0;
};
