#pragma once

#include "ScreenMode.h"

#include <QWidget>

class HelpOverlay;
class HomeScreenPage;
class LockScreenPage;
class SimulatedDevice;
class StaticWallpaperStore;
class SystemOverlay;

// The window that plays the device screen: the home screen, the lock screen sliding over it, the
// system overlays, the dark screen when the display is off, and the shortcut help.
class HomeScreenWindow : public QWidget {
    Q_OBJECT
public:
    HomeScreenWindow(ScreenMode mode, SimulatedDevice& device, StaticWallpaperStore& wallpapers, QWidget* parent = nullptr);

    LockScreenPage* lockScreen() const { return m_lock; }
    HomeScreenPage* homeScreen() const { return m_home; }
    bool isHelpShown() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutScreens();
    void refresh();
    void refreshStaticWallpaper();
    bool isDark() const;

    SimulatedDevice& m_device;
    StaticWallpaperStore& m_wallpapers;
    HomeScreenPage* m_home;
    LockScreenPage* m_lock;
    SystemOverlay* m_camera;
    SystemOverlay* m_emergencyCall;
    SystemOverlay* m_posterBoard;
    SystemOverlay* m_callScreen;
    QWidget* m_screenOff;
    HelpOverlay* m_help;
    bool m_shownDark = false;
};
