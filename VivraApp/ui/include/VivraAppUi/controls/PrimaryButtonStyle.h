#pragma once

#include <QAbstractButton>

// A button drawn as nothing but its label: the whole area takes presses although no background
// shows, and the label fades to half opacity while pressed. Subclasses paint the label. A keyboard
// focus shows as the focus outline around the whole button. Main thread only.
class PrimaryButtonStyle : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double kPressedOpacity = 0.5;

    explicit PrimaryButtonStyle(QWidget* parent = nullptr);

    // The label's opacity for the current pressed state.
    double labelOpacity() const { return isDown() ? kPressedOpacity : 1.0; }

    // Focus reached by keyboard shows; focus from a click does not, until a key is used.
    bool showsFocusRing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void paintLabel(QPainter& painter, const QRect& rect) = 0;
};
