#pragma once

#include "shared/Setting.h"

// Every preference of the shared suite with its default: the one table that the settings
// application, the create-preset action and the home-screen library read and write through.
namespace PreferenceKeys {

inline const Setting<bool> isEnabled{"isEnabled", true};
// The screens with the wallpaper: DisplayMode::fromStoredValue.
inline const Setting<double> displayMode{"displayMode", 120.0};
inline const Setting<bool> isCarPlayEnabled{"isCarPlayEnabled", false};
inline const Setting<bool> isLowPowerModeAllowed{"isLowPowerModeAllowed", false};

// Per appearance. A preset name is what PresetManager::lookupPreset accepts.
inline const AppearanceSetting<QString> preset{{"lightPreset", QStringLiteral("appleIntelligence")},
                                               {"darkPreset", QStringLiteral("starry")}};
inline const AppearanceSetting<QString> lockPreset{{"lockLightPreset", QStringLiteral("appleIntelligence")},
                                                   {"lockDarkPreset", QStringLiteral("starry")}};
inline const AppearanceSetting<double> speed{{"lightSpeed", 1.0}, {"darkSpeed", 0.5}};
inline const AppearanceSetting<double> bias{{"lightBias", 0.005}, {"darkBias", 0.005}};
inline const AppearanceSetting<double> noise{{"lightNoise", 0.0}, {"darkNoise", 0.0}};
// Shown as "Transition Speed".
inline const AppearanceSetting<double> duration{{"lightDuration", 10.0}, {"darkDuration", 10.0}};
inline const AppearanceSetting<double> opacity{{"lightOpacity", 1.0}, {"darkOpacity", 0.5}};
inline const AppearanceSetting<int> frameLimit{{"lightFrameLimit", 60}, {"darkFrameLimit", 30}};
inline const AppearanceSetting<double> renderScale{{"lightRenderScale", 1.0}, {"darkRenderScale", 1.0}};

} // namespace PreferenceKeys
