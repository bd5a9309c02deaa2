#pragma once

#include "platform/PlatformColor.h"

#include <QWidget>

#include <vector>

namespace Huecatch {

// The colours as horizontal stripes of equal height, top to bottom in list order.
class ColorPaletteView : public QWidget {
    Q_OBJECT
public:
    explicit ColorPaletteView(QWidget* parent = nullptr);

    const std::vector<platform::PlatformColor>& colors() const { return m_colors; }
    void setColors(std::vector<platform::PlatformColor> colors);

    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<platform::PlatformColor> m_colors;
};

} // namespace Huecatch
