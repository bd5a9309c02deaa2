/*
 * Draws the shortcut list as a dimmed full-window overlay with a rounded panel centred vertically.
 * The widget keeps no state. shortcuts is one static table that is readable from outside, and
 * paintEvent lays it out afresh on each paint, shrinking the text when the window is too narrow.
 */
#include "HelpOverlay.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

HelpOverlay::HelpOverlay(QWidget* parent)
    : QWidget(parent)
{
    // Starts hidden, so it covers nothing until show() is called on it.
    hide();
}

const std::vector<HelpOverlay::Shortcut>& HelpOverlay::shortcuts()
{
    static const std::vector<Shortcut> list{
        {"Space or L", "Lock / unlock (with the slide)", false},
        {"S", "Screen off / on (off also locks)", false},
        {"C", "Camera", true},
        {"E", "Emergency-call screen", true},
        {"P", "Poster board", true},
        {"K", "Call screen", false},
        {"A", "Active call", false},
        {"B", "Low-power mode", false},
        {"D", "Light / dark appearance", false},
        {"Esc", "Close the overlay in front", false},
        {"F1 or ?", "This help", false},
        {"Ctrl+Q", "Quit", false},
    };
    return list;
}

void HelpOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 160));
    const auto& list = shortcuts();
    const double lineHeight = 24;
    // Height is 70 plus one row per shortcut and one for the footnote: with 12 shortcuts, 70 + 13
    // × 24 = 382 pixels.
    const QRectF panel(16, 0, width() - 32, 70 + (list.size() + 1) * lineHeight);
    const QRectF placed = panel.translated(0, (height() - panel.height()) / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 46, 235));
    painter.drawRoundedRect(placed, 18, 18);
    QFont font = painter.font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(placed.adjusted(20, 16, -20, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Shortcuts"));
    // The key column as wide as its widest entry; the text smaller where a window made smaller
    // than the device leaves too little room for the widest line.
    const auto action = [](const Shortcut& shortcut) {
        // Lock-screen-only actions get a trailing asterisk, which the footnote after the list
        // explains.
        return QString::fromLatin1(shortcut.action) + (shortcut.lockScreenOnly ? QStringLiteral(" *") : QString());
    };
    const auto widest = [&list](const QFont& font, const auto& text) {
        const QFontMetricsF metrics(font);
        double most = 0;
        for (const Shortcut& shortcut : list)
            most = std::max(most, metrics.horizontalAdvance(text(shortcut)));
        return most;
    };
    const auto keysOf = [](const Shortcut& shortcut) { return QString::fromLatin1(shortcut.keys); };
    QFont keyFont = font;
    QFont actionFont = font;
    keyFont.setPixelSize(13);
    actionFont.setPixelSize(13);
    actionFont.setWeight(QFont::Normal);
    const double room = placed.width() - 40;
    const double needed = widest(keyFont, keysOf) + 14 + widest(actionFont, action);
    if (needed > room) {
        // One factor scales both fonts, with a floor of 9 pixels: if 600 pixels are needed and 300
        // are there, 13 × 0.5 gives 6, which is raised to 9.
        const int pixels = std::max(9, int(13 * room / needed));
        keyFont.setPixelSize(pixels);
        actionFont.setPixelSize(pixels);
    }
    // Measured again after any shrinking, so the action column starts 14 pixels past the widest
    // key in the font actually drawn.
    const double keyColumn = widest(keyFont, keysOf) + 14;
    for (size_t i = 0; i < list.size(); ++i) {
        // Rows start 52 pixels below the panel's top, under the title; row i's top is at 52 + 24 ×
        // i.
        const QRectF line(placed.left() + 20, placed.top() + 52 + i * lineHeight, room, lineHeight);
        painter.setFont(keyFont);
        painter.setPen(QColor(255, 214, 10));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, keysOf(list[i]));
        painter.setFont(actionFont);
        painter.setPen(Qt::white);
        painter.drawText(line.adjusted(keyColumn, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, action(list[i]));
    }
    painter.setPen(QColor(255, 255, 255, 170));
    // The footnote takes the row after the last shortcut, which the panel height reserved.
    const QRectF note(placed.left() + 20, placed.top() + 52 + list.size() * lineHeight, room, lineHeight);
    painter.drawText(note, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("* on the lock screen only"));
}
