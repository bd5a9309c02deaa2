#pragma once

#include "ScreenMode.h"

#include <QWidget>

class WallpaperLayer;

// The lock screen: date and time over the wallpaper, the flashlight and camera buttons and the
// home indicator.
class LockScreenPage : public QWidget {
    Q_OBJECT
public:
    LockScreenPage(ScreenMode mode, QWidget* parent = nullptr);

    WallpaperLayer* wallpaperLayer() const { return m_layer; }
    void setLowPowerMode(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WallpaperLayer* m_layer;
    QWidget* m_content;
};
