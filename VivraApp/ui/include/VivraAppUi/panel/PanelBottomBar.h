#pragma once

#include "VivraApp/ViewModel.h"

#include <QWidget>

class PanelButton;

// The bar under the pages: "More" on the root page, "Back" on the others, and "Respring" beside
// Back while a restart is suggested on the settings page. Its two states come as fractions so the
// buttons can slide and fade between them.
class PanelBottomBar : public QWidget {
    Q_OBJECT

public:
    explicit PanelBottomBar(QWidget* parent = nullptr);

    PanelButton* moreButton() const { return m_more; }
    PanelButton* backButton() const { return m_back; }
    PanelButton* respringButton() const { return m_respring; }

    // rootness: 1 shows More, 0 shows Back; respring: 1 shows Respring beside Back.
    void setState(double rootness, double respring);
    void setColors(const QColor& more, const QColor& back, const QColor& respring);
    void setColorScheme(ViewModel::ColorScheme scheme);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    PanelButton* m_more;
    PanelButton* m_back;
    PanelButton* m_respring;
    double m_rootness = 1;
    double m_respringShown = 0;
    ViewModel::ColorScheme m_scheme = ViewModel::ColorScheme::light;
};
