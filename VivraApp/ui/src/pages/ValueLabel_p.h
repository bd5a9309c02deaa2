#pragma once

#include <QWidget>

class SpringValue;

// The value text of a picker. A new text rolls in from below as the old one rolls out at the top,
// following a spring; its width follows the same spring, so the row around it moves smoothly.
class ValueLabel : public QWidget {
    Q_OBJECT

public:
    ValueLabel(double response, double dampingFraction, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text, bool animated);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth(const QString& text) const;

    QString m_text;
    QString m_previous;
    SpringValue* m_progress; // 0: the previous text, 1: the current one
};
