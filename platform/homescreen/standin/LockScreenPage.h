#pragma once

#include "ScreenMode.h"

#include <QWidget>

class WallpaperLayer;

// The lock screen: date and time over the wallpaper, the flashlight and camera buttons and the
// home indicator. A click on the camera button asks for the camera.
class LockScreenPage : public QWidget {
    Q_OBJECT
public:
    LockScreenPage(ScreenMode mode, QWidget* parent = nullptr);

    WallpaperLayer* wallpaperLayer() const { return m_layer; }
    void setLowPowerMode(bool on);

signals:
    // The camera button was clicked.
    void cameraClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WallpaperLayer* m_layer;
    QWidget* m_content;
    QWidget* m_camera; // the camera button's clicks; none in CarPlay
};
