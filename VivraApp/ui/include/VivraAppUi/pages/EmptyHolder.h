#pragma once

#include "VivraApp/ViewModel.h"

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;

// What the user-defined section shows while it is empty: a question-mark symbol and the notice,
// both faint, and a link-like button that opens the palette site, whose palettes can be shared to
// Huecatch. The button is a control, and reads like one: in the page's accent, made dark or
// light enough for the card.
class EmptyHolder : public QWidget {
    Q_OBJECT

public:
    static QUrl paletteSiteUrl();

    explicit EmptyHolder(QWidget* parent = nullptr);

    QLabel* notice() const { return m_notice; }
    QPushButton* inviteButton() const { return m_invite; }

    // The appearance of the card behind: the invitation is drawn readable on it.
    void setColorScheme(ViewModel::ColorScheme scheme);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshColors();

    QLabel* m_symbol;
    QLabel* m_notice;
    QPushButton* m_invite;
    ViewModel::ColorScheme m_scheme = ViewModel::ColorScheme::light;
};
