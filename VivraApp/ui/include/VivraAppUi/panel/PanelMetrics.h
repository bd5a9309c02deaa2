#pragma once

// The heights of the control panel's navigation area, in points: the root page, and every other
// page (which also takes it as its minimum height).
inline constexpr double rootPanelHeight = 152;
inline constexpr double panelHeight = 403;

// The panel card's width and corner radius.
inline constexpr double kPanelCardWidth = 328;
inline constexpr double kPanelCardCornerRadius = 12;
