#pragma once

#include <QCollator>
#include <QStringView>

namespace platform {

// The file browser's standard localised comparison: digits compare as numbers, case is ignored,
// in the current locale. Two different strings never compare equal: where the collation ties
// ("a" and "A", "2" and "02") they are ordered case-sensitively by UTF-16 code units. Negative,
// zero or positive as a sorts before, with or after b.
//
// Builds a collator on each call; to compare many names, keep a StandardComparator.
int localizedStandardCompare(QStringView a, QStringView b);

// The same comparison with the collator of the locale current at construction, kept for reuse.
// One object per thread.
class StandardComparator {
public:
    StandardComparator();

    int operator()(QStringView a, QStringView b) const;

private:
    QCollator m_collator;
};

} // namespace platform
