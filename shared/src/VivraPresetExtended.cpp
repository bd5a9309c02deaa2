/*
 * Describes one built-in preset, inkAndWash. It maps that raw string to and from the value, lists
 * it as the only case, and gives its translated title and its four display colours.
 */
#include "shared/VivraPresetExtended.h"

#include <QCoreApplication>

std::optional<VivraPresetExtended> VivraPresetExtended::fromRawValue(const QString& raw)
{
    if (raw == QLatin1String("inkAndWash"))
        return VivraPresetExtended(inkAndWash);
    return std::nullopt;
}

const std::vector<VivraPresetExtended>& VivraPresetExtended::allCases()
{
    static const std::vector<VivraPresetExtended> cases{inkAndWash};
    return cases;
}

QString VivraPresetExtended::rawValue() const
{
    return QStringLiteral("inkAndWash");
}

QString VivraPresetExtended::title() const
{
    return QCoreApplication::translate("VivraPresetExtended", "Ink-and-Wash");
}

std::vector<platform::PlatformColor> VivraPresetExtended::displayColors() const
{
    // Turns 0–255 channel values into opaque fractions, so 234 becomes about 0.918.
    const auto rgb = [](int r, int g, int b) { return platform::PlatformColor{r / 255.0, g / 255.0, b / 255.0, 1.0}; };
    return {rgb(242, 242, 242), rgb(234, 228, 213), rgb(182, 176, 159), rgb(0, 0, 0)};
}
