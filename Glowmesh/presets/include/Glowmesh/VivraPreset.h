#pragma once

#include "Glowmesh/VivraColors.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The renderer's nineteen named colour presets. A plain value; callable from any thread.
class VivraPreset final : public VivraColors {
public:
    // Declaration order is the order of allCases() and the index of each preset's colour row.
    enum Case : int {
        sunrise,
        sunset,
        love,
        ocean,
        barbie,
        starry,
        jelly,
        lavandula,
        watermelon,
        dandelion,
        lemon,
        spring,
        summer,
        autumn,
        winter,
        neon,
        aurora,
        appleIntelligence,
        vivra,
    };

    VivraPreset(Case c) : m_case(c) {}

    Case value() const { return m_case; }

    // The case whose name equals raw exactly (case-sensitive, no trimming).
    static std::optional<VivraPreset> fromRawValue(std::string_view raw);
    static const std::vector<VivraPreset>& allCases();

    // The case name, e.g. "appleIntelligence".
    std::string rawValue() const;
    // The display label: "AI" for appleIntelligence, otherwise the capitalised case name.
    std::string hint() const;

    // Built anew on every read. appleIntelligence draws a fresh alpha in [0.75, 1] per colour
    // from the platform random source on each read; vivra's colours are all at alpha 0.5.
    std::vector<platform::PlatformColor> colors() const override;

    // Equal raw values, which is equal cases.
    friend bool operator==(const VivraPreset& a, const VivraPreset& b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

// The hash of the raw value.
template <>
struct std::hash<VivraPreset> {
    std::size_t operator()(const VivraPreset& preset) const noexcept;
};
