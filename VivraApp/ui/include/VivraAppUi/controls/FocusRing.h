#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The outline that marks the control with the keyboard focus. Like Qt's own styles, a window shows
// it only while the keyboard drives it: from a Tab, Backtab, shortcut or any other key, until the
// next mouse press or touch in that window. A click moves the focus quietly, and a window that has
// just opened shows none. A focus placed by the application rather than chosen by the person (at
// launch, on a page just opened) is where the first Tab shows it, instead of moving past it.
// A control inside a scroll area is scrolled into view whenever it shows the ring: as a key gives
// it the focus, or as the first key shows the focus it has. Main thread only.
class FocusRing {
public:
    FocusRing() = delete;

    static constexpr double kWidth = 2;
    static constexpr double kRadius = 8;

    // Starts following keys and presses; every focusable control calls it when it is made.
    static void track();

    // Whether widget has the focus and its window is driven by the keyboard.
    static bool isShown(const QWidget* widget);
    // Whether widget's window is driven by the keyboard.
    static bool isKeyboardDriven(const QWidget* widget);

    // The outline just inside rect: a dark blue line that stands out on a light background,
    // edged with a white line that stands out on a dark one; one of them reaches 3:1 on any.
    static void paint(QPainter& painter, const QRectF& rect, double radius = kRadius);
};
