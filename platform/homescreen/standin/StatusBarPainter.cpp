/*
 * Draws the status bar into a strip along the top of the given rectangle. The clock or a fixed
 * label sits at the left; the battery is placed at the strip's right edge, with Wi-Fi and signal
 * placed leftwards from it.
 */
#include "StatusBarPainter.h"

#include <QTime>

void StatusBarPainter::paint(QPainter& painter, const QRect& rect, bool showTime, bool lowPowerMode)
{
    // Restored at the end, so the caller's pen, brush, font and hints are left as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(255, 255, 255);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(ink);
    // The strip is inset 28 from each side and 12 from the top; on a 390-wide rect it runs from x
    // 28 for 334 points.
    const QRect bar(rect.left() + 28, rect.top() + 12, rect.width() - 56, 26);
    if (showTime)
        painter.drawText(bar, Qt::AlignLeft | Qt::AlignVCenter, QTime::currentTime().toString(QStringLiteral("H:mm")));
    else
        painter.drawText(bar, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Halcyra"));

    // Battery: outline, fill (yellow in low-power mode) and the cap.
    const QRectF battery(bar.right() - 27, bar.center().y() - 6, 24, 12);
    painter.setPen(QPen(QColor(255, 255, 255, 160), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(battery, 3.5, 3.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lowPowerMode ? QColor(255, 214, 10) : ink);
    // The fill stays 2 points inside the outline, with an 8-point gap at the right.
    painter.drawRoundedRect(battery.adjusted(2, 2, -8, -2), 1.5, 1.5);
    painter.setBrush(QColor(255, 255, 255, 160));
    painter.drawRoundedRect(QRectF(battery.right() + 1.5, battery.center().y() - 2.5, 2, 5), 1, 1);

    // Wi-Fi: three arcs.
    const QPointF wifi(battery.left() - 16, battery.bottom() + 1);
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        const double r = 3.5 * i;
        // Angles are in sixteenths of a degree, so each arc spans 50° to 130°, with radii 3.5, 7
        // and 10.5 around one centre.
        painter.drawArc(QRectF(wifi.x() - r, wifi.y() - r, 2 * r, 2 * r), 50 * 16, 80 * 16);
    }

    // Signal: four bars.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    for (int i = 0; i < 4; ++i) {
        const double h = 4 + 2.5 * i;
        // The bars are 4, 6.5, 9 and 11.5 high, sit on the battery's bottom, and are spaced 5.5
        // apart starting 40 left of the Wi-Fi centre.
        painter.drawRoundedRect(QRectF(wifi.x() - 40 + i * 5.5, battery.bottom() - h, 3.5, h), 1, 1);
    }
    painter.restore();
}
