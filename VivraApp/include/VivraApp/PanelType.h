#pragma once

#include "VivraApp/PanelTarget.h"

// A page of the control panel: the preset list of one screen, the root page or the settings page.
class PanelType {
public:
    enum class Kind { preset, root, more };

    static constexpr PanelType preset(PanelTarget target) { return PanelType(Kind::preset, target); }
    static constexpr PanelType root() { return PanelType(Kind::root); }
    static constexpr PanelType more() { return PanelType(Kind::more); }

    constexpr Kind kind() const { return m_kind; }
    // Meaningful for preset lists only.
    constexpr PanelTarget target() const { return m_target; }

    friend constexpr bool operator==(const PanelType& a, const PanelType& b)
    {
        return a.m_kind == b.m_kind && (a.m_kind != Kind::preset || a.m_target == b.m_target);
    }

private:
    constexpr explicit PanelType(Kind kind, PanelTarget target = PanelTarget::homeScreen)
        : m_kind(kind)
        , m_target(target)
    {
    }

    Kind m_kind;
    PanelTarget m_target;
};
