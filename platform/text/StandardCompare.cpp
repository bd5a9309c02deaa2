#include "platform/StandardCompare.h"

#include <QLocale>

namespace platform {

namespace {

// Qt's collator compares plain code points in the C locale and ignores the numeric mode there, so
// that locale collates as English does.
QCollator standardCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator{locale};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

StandardComparator::StandardComparator()
    : m_collator(standardCollator())
{
}

int StandardComparator::operator()(QStringView a, QStringView b) const
{
    const int byCollator = m_collator.compare(a, b);
    if (byCollator != 0)
        return byCollator;
    // Otherwise the order of names the collator ties would follow whatever order they came in.
    return a.compare(b, Qt::CaseSensitive);
}

int localizedStandardCompare(QStringView a, QStringView b)
{
    return StandardComparator()(a, b);
}

} // namespace platform
