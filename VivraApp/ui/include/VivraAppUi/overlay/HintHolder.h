#pragma once

#include <QWidget>

class QLabel;

// The list hint that the background can be held to preview the other screen's preset.
class HintHolder : public QWidget {
    Q_OBJECT

public:
    explicit HintHolder(QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
};
