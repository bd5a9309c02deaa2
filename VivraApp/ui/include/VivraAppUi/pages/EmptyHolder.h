#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;

// What the user-defined section shows while it is empty: a question-mark symbol, the notice and a
// link-like button that opens the palette site, whose palettes can be shared to Huecatch.
class EmptyHolder : public QWidget {
    Q_OBJECT

public:
    static QUrl paletteSiteUrl();

    explicit EmptyHolder(QWidget* parent = nullptr);

    QLabel* notice() const { return m_notice; }
    QPushButton* inviteButton() const { return m_invite; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshSymbol();

    QLabel* m_symbol;
    QLabel* m_notice;
    QPushButton* m_invite;
};
