#pragma once

#include <QPainter>
#include <QRect>

// Draws the status bar (time, signal, Wi-Fi, battery) along the top edge of rect.
class StatusBarPainter {
public:
    static void paint(QPainter& painter, const QRect& rect, bool showTime, bool lowPowerMode);
};
