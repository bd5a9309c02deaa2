#pragma once

#include <QWidget>

// A full-screen system view that covers the wallpaper: the lock screen's camera and
// emergency-call screens, the poster board and the call screen.
class SystemOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Kind { camera, emergencyCall, posterBoard, callScreen };

    SystemOverlay(Kind kind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintCamera(QPainter& painter);
    void paintEmergencyCall(QPainter& painter);
    void paintPosterBoard(QPainter& painter);
    void paintCallScreen(QPainter& painter);

    Kind m_kind;
};
