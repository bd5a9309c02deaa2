#pragma once

#include <QAbstractButton>

// A button drawn as nothing but its label: the whole area takes presses although no background
// shows, and the label fades to half opacity while pressed. Subclasses paint the label. A keyboard
// focus shows as a rounded outline in the foreground colour. Main thread only.
class PrimaryButtonStyle : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double kPressedOpacity = 0.5;

    explicit PrimaryButtonStyle(QWidget* parent = nullptr);

    // The label's opacity for the current pressed state.
    double labelOpacity() const { return isDown() ? kPressedOpacity : 1.0; }

    // The focus outline of the interface's rows and buttons.
    static void paintFocusRing(QPainter& painter, const QRectF& rect, const QColor& foreground);

    // Focus reached by keyboard shows; focus from a click does not, until a key is used.
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    virtual void paintLabel(QPainter& painter, const QRect& rect) = 0;
    // A key was used on the button: its focus shows from now on.
    void markKeyboardFocus();

private:
    bool m_keyboardFocus = false;
};
