#include "platform/LogText.h"

#include <QStringList>

namespace platform {
namespace {

enum class Quotes { escaped, kept };

// Only the first shown UTF-16 units are written, but pairing looks at the whole text, so a high
// surrogate just before the cut still counts as paired when its low half follows.
QString escaped(const QString& text, qsizetype shown, Quotes quotes)
{
    QString out;
    out.reserve(shown + 32);
    for (qsizetype i = 0; i < shown; ++i) {
        const QChar c = text[i];
        const bool paired = (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            || (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate());
        // Format characters too: a right-to-left override turns the rest of a line around.
        const bool hidden = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        if (quotes == Quotes::escaped && (c == u'\\' || c == u'"')) {
            out += u'\\';
            out += c;
        } else if (hidden || (c.isSurrogate() && !paired)) {
            out += c.unicode() < 0x100 ? QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QChar(u'0'))
                                       : QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    return out;
}

QtMessageHandler g_nextHandler = nullptr;

void escapingMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_nextHandler(type, context, escapedLines(message));
}

} // namespace

QString escapedControlCharacters(const QString& text)
{
    return escaped(text, text.size(), Quotes::escaped);
}

QString escapedForLog(const QString& text)
{
    qsizetype shown = qMin(text.size(), kLogLength);
    if (shown < text.size() && shown > 0 && text[shown - 1].isHighSurrogate() && text[shown].isLowSurrogate())
        --shown; // a pair is not cut in two
    QString out = escaped(text, shown, Quotes::escaped);
    if (shown < text.size())
        out += QStringLiteral("... (%1 characters in all)").arg(text.size());
    return out;
}

QString escapedLines(const QString& text)
{
    // Splitting on newlines keeps the line breaks themselves, which escaped would otherwise turn
    // into \x0a.
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = escaped(line, line.size(), Quotes::kept);
    return lines.join(u'\n');
}

void printLine(std::FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", qUtf8Printable(escaped(line, line.size(), Quotes::kept)));
}

void installEscapingMessageHandler()
{
    // Installing the handler returns the one before it: Qt's default when nothing else was set.
    if (g_nextHandler)
        return;
    g_nextHandler = qInstallMessageHandler(escapingMessageHandler);
}

} // namespace platform
