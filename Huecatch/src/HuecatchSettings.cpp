/*
 * Keeps the preferred number of colours as text in a named defaults store that has a registered
 * default, and turns the stored text back into a count that is never negative.
 */
#include "Huecatch/HuecatchSettings.h"

#include <QVariantMap>

namespace Huecatch {

HuecatchSettings::HuecatchSettings()
    : m_defaults(QString::fromLatin1(kSuiteName))
{
    m_defaults.registerDefaults({{QString::fromLatin1(kNumberOfColorsKey), QString::fromLatin1(kNumberOfColorsDefault)}});
}

qint64 HuecatchSettings::numberOfColorsFromText(const QString& text)
{
    const qint64 fallback = QString::fromLatin1(kNumberOfColorsDefault).toLongLong();
    // One leading sign is allowed. Empty text, or a lone "+" or "-", falls back to the default.
    qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (digitsFrom == text.size())
        return fallback;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return fallback;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // "-5" falls back, and so does a run of digits that overflows qint64 and fails toLongLong;
    // "+8" and "-0" give 8 and 0.
    return ok && value >= 0 ? value : fallback;
}

qint64 HuecatchSettings::numberOfColors() const
{
    return numberOfColorsFromText(m_defaults.objectForKey(QString::fromLatin1(kNumberOfColorsKey)).toString());
}

void HuecatchSettings::setNumberOfColors(qint64 count)
{
    m_defaults.setObject(QString::number(count), QString::fromLatin1(kNumberOfColorsKey));
}

} // namespace Huecatch
