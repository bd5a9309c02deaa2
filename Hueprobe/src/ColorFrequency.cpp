/*
 * Formats colours and their frequencies as text, every number in the shortest decimal that reads
 * back as the same double, so 0.5 prints as "0.5".
 */
#include "Hueprobe/ColorFrequency.h"

#include <QLocale>

namespace Hueprobe {
namespace {

QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString colorDescription(const platform::PlatformColor& color)
{
    return QStringLiteral("extended sRGB %1 %2 %3 %4")
        .arg(shortest(color.red), shortest(color.green), shortest(color.blue), shortest(color.alpha));
}

QString ColorFrequency::description() const
{
    return QStringLiteral("Color: ") + colorDescription(m_color) + QStringLiteral(" - Frequency: ") + shortest(m_frequency);
}

} // namespace Hueprobe
