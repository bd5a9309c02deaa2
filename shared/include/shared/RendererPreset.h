#pragma once

#include "shared/Preset.h"

#include "Glowmesh/VivraPreset.h"

// A renderer preset seen as a Preset: its title is the renderer's hint ("AI" for
// appleIntelligence, otherwise the capitalised case name).
class RendererPreset final : public Preset {
public:
    explicit RendererPreset(VivraPreset preset)
        : m_preset(preset)
    {
    }

    const VivraPreset& vivraPreset() const { return m_preset; }

    QString rawValue() const override { return QString::fromStdString(m_preset.rawValue()); }
    QString title() const override { return QString::fromStdString(m_preset.hint()); }
    // Built anew on every read, as the renderer's colours are.
    std::vector<platform::PlatformColor> displayColors() const override { return m_preset.colors(); }

private:
    VivraPreset m_preset;
};
