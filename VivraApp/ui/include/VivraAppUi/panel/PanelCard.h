#pragma once

#include "VivraApp/ViewModel.h"

#include <QWidget>

// The panel's card: a rounded rectangle of the regular material that holds the pages and the
// bottom bar, with a hairline above the bar. Presses on it stay on it.
class PanelCard : public QWidget {
    Q_OBJECT

public:
    explicit PanelCard(QWidget* parent = nullptr);

    void setColorScheme(ViewModel::ColorScheme scheme);
    // Where the hairline between the pages and the bottom bar runs.
    void setDividerY(int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ViewModel::ColorScheme m_scheme = ViewModel::ColorScheme::light;
    int m_dividerY = -1;
};
