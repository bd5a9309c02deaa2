#pragma once

#include "shared/Preset.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// The built-in preset that the renderer does not carry. It is stored by its raw value.
class VivraPresetExtended final : public Preset {
public:
    enum Case : int { inkAndWash };

    VivraPresetExtended(Case c)
        : m_case(c)
    {
    }

    Case value() const { return m_case; }

    // Exactly "inkAndWash"; anything else gives nothing.
    static std::optional<VivraPresetExtended> fromRawValue(const QString& raw);
    static const std::vector<VivraPresetExtended>& allCases();

    QString rawValue() const override;
    // "Ink-and-Wash", translated.
    QString title() const override;
    std::vector<platform::PlatformColor> displayColors() const override;

    friend bool operator==(const VivraPresetExtended& a, const VivraPresetExtended& b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

template <>
struct std::hash<VivraPresetExtended> {
    std::size_t operator()(const VivraPresetExtended& preset) const noexcept
    {
        return std::hash<int>()(preset.value());
    }
};
