#pragma once

#include <QColor>
#include <QObject>

class SpringValue;

// A colour that follows its target with a SpringValue: each new target blends from the colour
// shown at that moment, so a change in mid-flight does not jump. Main thread only.
class SpringColor : public QObject {
    Q_OBJECT

public:
    explicit SpringColor(const QColor& color = QColor(), QObject* parent = nullptr);

    QColor value() const;
    const QColor& target() const { return m_to; }
    bool isMoving() const;

    // Moves towards target; animated false, or no colour yet, jumps there at once.
    void setTarget(const QColor& target, bool animated = true);

signals:
    void valueChanged(const QColor& color);

private:
    QColor m_from;
    QColor m_to;
    SpringValue* m_progress; // 0 at m_from, 1 at m_to
};
