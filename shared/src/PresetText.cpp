/*
 * Describes the first character that cannot be stored, or gives nullopt when there is none.
 * Refused are lone surrogates, control characters other than tab and newline, and U+FFFE and
 * U+FFFF.
 */
#include "shared/PresetText.h"

std::optional<QString> unstorablePresetText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return QStringLiteral("a lone surrogate (U+%1) at position %2").arg(uint(c.unicode()), 4, 16, QChar(u'0')).arg(i);
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xfffe || u == 0xffff)
            return QStringLiteral("the character U+%1 at position %2").arg(uint(u), 4, 16, QChar(u'0')).arg(i);
    }
    return std::nullopt;
}
