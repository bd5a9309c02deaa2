#pragma once

#include "ScreenMode.h"

#include <QWidget>

class WallpaperLayer;

// The home screen: a grid of placeholder application icons and the dock over the wallpaper.
class HomeScreenPage : public QWidget {
    Q_OBJECT
public:
    HomeScreenPage(ScreenMode mode, QWidget* parent = nullptr);

    WallpaperLayer* wallpaperLayer() const { return m_layer; }
    void setLowPowerMode(bool on);
    void setDark(bool dark);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WallpaperLayer* m_layer;
    QWidget* m_content;
};
