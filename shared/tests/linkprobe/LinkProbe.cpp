// A program that needs only what shared offers (colour maths, the preferences' rules, preset files
// and the built-in presets) and links nothing but shared. The suite reads its library list to show
// that this does not bring in the renderer, the frame clock or Qt Widgets.
#include "shared/ColorMaths.h"
#include "shared/DisplayMode.h"
#include "shared/PreferenceKeys.h"
#include "shared/RendererPreset.h"
#include "shared/VivraPresetUserDefined.h"

#include <cstdio>

int main()
{
    const VivraPresetUserDefined preset(QStringLiteral("probe"), QStringLiteral("Probe"), RendererPreset(VivraPreset::sunrise).displayColors());
    const std::optional<VivraPresetUserDefined> decoded = VivraPresetUserDefined::decode(preset.encode());
    if (!decoded || decoded->colors().size() != 4)
        return 1;
    const DisplayMode mode = DisplayMode::fromStoredValue(PreferenceKeys::displayMode.defaultValue());
    std::printf("%s, lightness %.3f\n", qPrintable(mode.localizedName()), ColorMaths::lightness(decoded->colors().front()));
    return 0;
}
