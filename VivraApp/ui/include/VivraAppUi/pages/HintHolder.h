#pragma once

#include "VivraApp/ViewModel.h"

#include <QWidget>

class QLabel;

// The list hint that the background can be held to preview the other screen's preset.
class HintHolder : public QWidget {
    Q_OBJECT

public:
    // Like a list row's text, clear of the card's edges and the scroll bar.
    static constexpr int kHorizontalInset = 16;

    explicit HintHolder(QWidget* parent = nullptr);

    // The text in the material's secondary colour of this appearance.
    void setColorScheme(ViewModel::ColorScheme scheme);

    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
};
