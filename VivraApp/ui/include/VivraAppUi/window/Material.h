#pragma once

#include "VivraApp/ViewModel.h"

#include <QColor>

class QPainter;
class QPainterPath;
class QWidget;

// The "regular material": a frosted pane made of the preview blurred behind it and a tint of the
// appearance, and the foreground style of that material for symbols and text.
class Material {
public:
    Material() = delete;

    using ColorScheme = ViewModel::ColorScheme;

    // The tint laid over the blurred backdrop.
    static QColor regularTint(ColorScheme scheme);
    // Symbols and text drawn "in the material".
    static QColor regularForeground(ColorScheme scheme);
    // Secondary text on the material, such as a list's hint: readable (4.5:1 or more) on the
    // material over a dark or a light backdrop.
    static QColor secondaryLabel(ColorScheme scheme);
    // accent as small text on the material: its hue, at a lightness that reads 4.5:1 or more on
    // the material over any preview. Small dark text on the light material comes out lighter at
    // its softened edges than light text on the dark one does, so it is aimed higher.
    static QColor secondaryAccent(const QColor& accent, ColorScheme scheme);
    static constexpr double kSecondaryAccentContrastLight = 7.0;
    static constexpr double kSecondaryAccentContrastDark = 4.5;
    // A hairline divider on the material.
    static QColor separator(ColorScheme scheme);

    // The shadow under frosted foregrounds: black at 0.33, radius 2, offset (0, 1).
    static constexpr double kShadowOpacity = 0.33;
    static constexpr double kShadowRadius = 2;
    static constexpr double kShadowOffsetY = 1;

    // Fills shape (in widget's coordinates) with the material: the blurred preview that lies
    // behind widget, then the tint. Without a preview the tint is laid over the scheme's base.
    static void paintRegular(QPainter& painter, const QWidget* widget, const QPainterPath& shape, ColorScheme scheme);
};
