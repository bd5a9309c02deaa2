#pragma once

#include "ScreenMode.h"

#include <QWidget>

#include <optional>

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

    // Sizes and places the window in its screen's free area (screenPlacement::opening): where its
    // frame's top-left corner was when that is given, else centred; once more when the window
    // manager's frame is known, should the frame push it past the area's edge.
    void placeOnScreen(QSize screenSize, bool exactSize, std::optional<QPoint> frameTopLeft = std::nullopt);

protected:
    bool event(QEvent* event) override;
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
    QSize m_screenSize;
    bool m_exactSize = true;
    bool m_placingOnScreen = false; // until the frame is known
};
