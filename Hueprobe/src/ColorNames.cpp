/*
 * Names a colour by its nearest entry in a fixed table of fifteen colours. The table is a
 * function-local static, so the first call builds it and the language guarantees that only one
 * thread does so. Names are stored as untranslated source text and are translated only when
 * colorName() returns one.
 */
#include "Hueprobe/ColorNames.h"

#include "Hueprobe/ColorDifference.h"

#include <QCoreApplication>

namespace Hueprobe {

const std::vector<ColorNameEntry>& colorNameTable()
{
    static const std::vector<ColorNameEntry> table{
        {{1, 0, 0, 1}, QT_TRANSLATE_NOOP("Hueprobe", "red")},
        {{0, 1, 0, 1}, QT_TRANSLATE_NOOP("Hueprobe", "green")},
        {{0, 0, 1, 1}, QT_TRANSLATE_NOOP("Hueprobe", "blue")},
        {{1, 1, 0, 1}, QT_TRANSLATE_NOOP("Hueprobe", "yellow")},
        {{1, 0, 1, 1}, QT_TRANSLATE_NOOP("Hueprobe", "magenta")},
        {{0, 1, 1, 1}, QT_TRANSLATE_NOOP("Hueprobe", "cyan")},
        {{0, 0.5, 1, 1}, QT_TRANSLATE_NOOP("Hueprobe", "azure")},
        {{0.5, 0, 1, 1}, QT_TRANSLATE_NOOP("Hueprobe", "violet")},
        {{1, 0, 0.5, 1}, QT_TRANSLATE_NOOP("Hueprobe", "rose")},
        {{1, 0.5, 0, 1}, QT_TRANSLATE_NOOP("Hueprobe", "orange")},
        {{0.5, 1, 0, 1}, QT_TRANSLATE_NOOP("Hueprobe", "chartreuse")},
        {{0, 1, 0.5, 1}, QT_TRANSLATE_NOOP("Hueprobe", "spring green")},
        {{0, 0, 0, 1}, QT_TRANSLATE_NOOP("Hueprobe", "black")},
        {{1, 1, 1, 1}, QT_TRANSLATE_NOOP("Hueprobe", "white")},
        {{0.5, 0.5, 0.5, 1}, QT_TRANSLATE_NOOP("Hueprobe", "gray")},
    };
    return table;
}

QString colorName(const platform::PlatformColor& color)
{
    const ColorNameEntry* nearest = nullptr;
    double nearestValue = 0;
    for (const ColorNameEntry& entry : colorNameTable()) {
        const double value = difference(color, entry.color, DeltaEFormula::CIE94).value();
        // Strict less-than keeps the earlier entry on a tie, and values rounded to two places make
        // ties more likely; nearest is always set after the loop because the table is not empty.
        if (!nearest || value < nearestValue) {
            nearest = &entry;
            nearestValue = value;
        }
    }
    return QCoreApplication::translate("Hueprobe", nearest->english);
}

} // namespace Hueprobe
