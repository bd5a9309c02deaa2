#pragma once

#include "platform/PlatformColor.h"

#include <QWidget>

#include <vector>

class ColorDotView;
class QHBoxLayout;

// A row of colour dots 8 points apart in list order, the first colour at the left whatever the
// interface's direction.
class ColorDotsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 8;

    explicit ColorDotsView(QWidget* parent = nullptr);

    const std::vector<platform::PlatformColor>& colors() const { return m_colors; }
    void setColors(const std::vector<platform::PlatformColor>& colors);
    // The dots, first colour first.
    std::vector<ColorDotView*> dots() const;

private:
    std::vector<platform::PlatformColor> m_colors;
    QHBoxLayout* m_layout;
};
