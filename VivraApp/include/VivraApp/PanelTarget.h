#pragma once

// The screen a preset list belongs to.
enum class PanelTarget { lockScreen, homeScreen };
