#pragma once

#include <QAbstractButton>
#include <QColor>

// A text-and-symbol button of the panel's bottom bar, centred in its width, in its own colour;
// pressed it is drawn at half opacity.
class PanelButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class SymbolPlacement { leading, trailing };

    static constexpr int kVerticalPadding = 12;
    static constexpr int kSpacing = 4;

    PanelButton(const QString& text, const QString& systemImage, SymbolPlacement placement, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // How far the whole button is drawn transparent (for its transitions).
    void setContentOpacity(double opacity);
    double contentOpacity() const { return m_contentOpacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemImage;
    SymbolPlacement m_placement;
    QColor m_color;
    double m_contentOpacity = 1.0;
};
