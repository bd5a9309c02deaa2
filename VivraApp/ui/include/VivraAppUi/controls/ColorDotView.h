#pragma once

#include "platform/PlatformColor.h"

#include <QWidget>

// One colour of a preset as a dot as wide as a digit of the surrounding font; a light colour
// (lightness above 0.75) gets a thin ring in stroke inside its edge.
class ColorDotView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kRingThreshold = 0.75;

    ColorDotView(const platform::PlatformColor& color, const platform::PlatformColor& stroke, QWidget* parent = nullptr);

    const platform::PlatformColor& color() const { return m_color; }
    bool hasRing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::PlatformColor m_color;
    platform::PlatformColor m_stroke;
};
