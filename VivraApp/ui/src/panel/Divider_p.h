#pragma once

#include "VivraApp/ViewModel.h"

#include <QWidget>

// A hairline separator across its whole width, in the material's separator colour.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr);

    void setColorScheme(ViewModel::ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewModel::ColorScheme m_scheme = ViewModel::ColorScheme::dark;
};
