#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

#include <vector>

// An icon button of the switcher bar: one or more symbols side by side, each at its own opacity,
// drawn in the accent colour or frosted with a shadow as the bar's mix says.
class SwitcherButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 16;
    static constexpr int kSymbolSpacing = 6;

    SwitcherButton(std::vector<QString> systemImages, QMargins insets, QWidget* parent = nullptr);

    // The bar's look: accent colour, and how far the accent copy shows (1) over the frosted one (0).
    void setLook(const QColor& accent, double accentMix);
    const QColor& accent() const { return m_accent; }
    double symbolOpacity(int index) const { return m_opacities.at(index); }
    void setSymbolOpacity(int index, double opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QString> m_systemImages;
    std::vector<double> m_opacities;
    QMargins m_insets;
    QColor m_accent;
    double m_accentMix = 0;
};
