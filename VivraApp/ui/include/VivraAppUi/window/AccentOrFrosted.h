#pragma once

#include "VivraApp/ViewModel.h"

#include <QColor>
#include <QFont>
#include <QPixmap>

class QPainter;

// The two looks of a foreground that must stand out on the preview: the accent colour of the
// colours on show, or the regular material with a shadow (black at 0.33, radius 2, offset (0, 1)).
// Both are drawn from one mask, each at its own opacity, so a spring can cross-fade them.
// Main thread only.
class AccentOrFrosted {
public:
    AccentOrFrosted() = delete;

    // Draws mask (any colour; only its alpha counts) at topLeft: in accent at accentOpacity, and
    // frosted with its shadow at 1 − accentOpacity. opacity scales both.
    static void paint(QPainter& painter, const QPixmap& mask, const QPointF& topLeft, const QColor& accent,
                      double accentOpacity, double opacity = 1.0);

    // Text as a mask, wrapped to width (0: one line), aligned by flags.
    static QPixmap textMask(const QString& text, const QFont& font, int width, int flags, qreal devicePixelRatio);

    // The mask's shadow: blurred by kShadowRadius, black at the shadow's opacity. Cached.
    static QPixmap shadowOf(const QPixmap& mask);
};
