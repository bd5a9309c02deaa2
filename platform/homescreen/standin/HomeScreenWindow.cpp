/*
 * Builds the simulated device screen from stacked child widgets and keeps them in step with
 * SimulatedDevice and StaticWallpaperStore. Each device change runs refresh, which sets every page
 * and overlay's visibility from the lock, transition and toggle states, slides the lock screen,
 * and re-raises the stack. Wallpaper store changes and appearance flips push the light or dark
 * image into both pages' wallpaper layers. Key presses only change device state, so the view
 * follows through refresh. placeOnScreen and event work together to place the window a second time
 * once the window manager's frame is known.
 */
#include "HomeScreenWindow.h"

#include "HelpOverlay.h"
#include "HomeScreenPage.h"
#include "LockScreenPage.h"
#include "ScreenPlacement.h"
#include "SimulatedDevice.h"
#include "StaticWallpaperStore.h"
#include "SystemOverlay.h"
#include "WallpaperLayer.h"

#include "platform/PlacementOnceFramed.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

using Toggle = SimulatedDevice::Toggle;

HomeScreenWindow::HomeScreenWindow(ScreenMode mode, SimulatedDevice& device, StaticWallpaperStore& wallpapers, QWidget* parent)
    : QWidget(parent)
    , m_device(device)
    , m_wallpapers(wallpapers)
    , m_home(new HomeScreenPage(mode, this))
    , m_lock(new LockScreenPage(mode, this))
    , m_camera(new SystemOverlay(SystemOverlay::Kind::camera, this))
    , m_emergencyCall(new SystemOverlay(SystemOverlay::Kind::emergencyCall, this))
    , m_posterBoard(new SystemOverlay(SystemOverlay::Kind::posterBoard, this))
    , m_callScreen(new SystemOverlay(SystemOverlay::Kind::callScreen, this))
    , m_screenOff(new QWidget(this))
    , m_help(new HelpOverlay(this))
{
    setWindowTitle(mode == ScreenMode::carPlay ? tr("CarPlay Screen") : tr("Home Screen"));
    // Kept so a later re-placement (from event) can reuse the same size; placeOnScreen overwrites
    // it.
    m_screenSize = screenSizeOf(mode);
    setFixedSize(m_screenSize);
    setFocusPolicy(Qt::StrongFocus);
    m_screenOff->setAutoFillBackground(true);
    QPalette black = m_screenOff->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_screenOff->setPalette(black);
    m_screenOff->hide();

    // Connections come first, then one layout, refresh and wallpaper pass, so the starting state
    // shows without waiting for a signal.
    connect(&m_device, &SimulatedDevice::changed, this, &HomeScreenWindow::refresh);
    connect(&m_wallpapers, &StaticWallpaperStore::changed, this, &HomeScreenWindow::refreshStaticWallpaper);
    // The camera button toggles the camera rather than only switching it on; the overlay then
    // appears through refresh.
    connect(m_lock, &LockScreenPage::cameraClicked, this, [this] { m_device.set(Toggle::camera, !m_device.isOn(Toggle::camera)); });
    layoutScreens();
    refresh();
    // Needed even after refresh: m_shownDark starts false, so a light start never reaches
    // refresh's wallpaper call.
    refreshStaticWallpaper();
}

bool HomeScreenWindow::isHelpShown() const
{
    return m_help->isVisible();
}

bool HomeScreenWindow::isDark() const
{
    return m_device.appearance() == platform::Appearance::dark;
}

void HomeScreenWindow::placeOnScreen(QSize screenSize, bool exactSize, std::optional<QPoint> frameTopLeft)
{
    m_screenSize = screenSize;
    m_exactSize = exactSize;
    // The screen it was on when it is still there, else the one Qt picked.
    const QScreen* shownOn = frameTopLeft ? QGuiApplication::screenAt(*frameTopLeft) : nullptr;
    if (!shownOn)
        shownOn = screen();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // With no screen at all, the window just takes the requested size at the origin and its
    // position is left alone.
    const QRect geometry = shownOn ? screenPlacement::opening(screenSize, exactSize, shownOn->availableGeometry(), frame, frameTopLeft)
                                   : QRect(QPoint(), screenSize);
    // The fixed size is the one opening returned, not necessarily screenSize.
    setFixedSize(geometry.size());
    if (shownOn)
        setGeometry(geometry);
    // The window manager's frame is known only once the window is on screen.
    m_placingOnScreen = !isVisible() || frame.isNull();
}

bool HomeScreenWindow::event(QEvent* event)
{
    // Re-places with the stored size; for a top-level widget pos() is the frame's top-left, so the
    // window stays where it is unless the frame pushes it past the edge.
    if (platform::windowPlacement::placeAgainOnceFramed(windowHandle(), *event, m_placingOnScreen))
        placeOnScreen(m_screenSize, m_exactSize, pos());
    return QWidget::event(event);
}

void HomeScreenWindow::resizeEvent(QResizeEvent*)
{
    layoutScreens();
}

void HomeScreenWindow::layoutScreens()
{
    m_home->setGeometry(rect());
    // Example: lockCover 1 gives offset 0 and the lock screen covers the window; lockCover 0.25 at
    // height 800 gives offset 600, so only its bottom 200 pixels show.
    const int offset = qRound((1.0 - m_device.lockCover()) * height());
    m_lock->setGeometry(0, -offset, width(), height());
    for (QWidget* cover : {static_cast<QWidget*>(m_camera), static_cast<QWidget*>(m_emergencyCall),
                           static_cast<QWidget*>(m_posterBoard), static_cast<QWidget*>(m_callScreen), m_screenOff,
                           static_cast<QWidget*>(m_help)})
        cover->setGeometry(rect());
}

void HomeScreenWindow::refresh()
{
    const bool inTransition = m_device.isInTransition();
    const bool locked = m_device.isLocked();
    // During a transition both pages are visible, so the lock screen can slide over the home
    // screen.
    m_home->setVisible(!locked || inTransition);
    m_lock->setVisible(locked || inTransition);
    layoutScreens();
    m_camera->setVisible(m_device.isOn(Toggle::camera));
    m_emergencyCall->setVisible(m_device.isOn(Toggle::emergencyCall));
    m_posterBoard->setVisible(m_device.isOn(Toggle::posterBoard));
    m_callScreen->setVisible(m_device.isOn(Toggle::callScreen));
    m_screenOff->setVisible(!m_device.isOn(Toggle::screenOn));
    const bool lowPower = m_device.isLowPowerModeInEffect();
    m_lock->setLowPowerMode(lowPower);
    m_home->setLowPowerMode(lowPower);
    // m_shownDark remembers the appearance last applied, so the home page and wallpapers are
    // redone only when it changes.
    if (m_shownDark != isDark()) {
        m_shownDark = isDark();
        m_home->setDark(m_shownDark);
        refreshStaticWallpaper();
    }
    // Stacking order, back to front.
    m_lock->raise();
    for (QWidget* cover : {static_cast<QWidget*>(m_camera), static_cast<QWidget*>(m_emergencyCall),
                           static_cast<QWidget*>(m_posterBoard), static_cast<QWidget*>(m_callScreen), m_screenOff,
                           static_cast<QWidget*>(m_help)})
        cover->raise();
}

void HomeScreenWindow::refreshStaticWallpaper()
{
    // The store is looked up by the names "dark" and "light".
    const QString appearance = isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    const QImage image = m_wallpapers.image(appearance);
    m_lock->wallpaperLayer()->setStaticImage(image, isDark());
    m_home->wallpaperLayer()->setStaticImage(image, isDark());
}

void HomeScreenWindow::keyPressEvent(QKeyEvent* event)
{
    const auto flip = [this](Toggle toggle) { m_device.set(toggle, !m_device.isOn(toggle)); };
    switch (event->key()) {
    case Qt::Key_Space:
    // Space and L both toggle the lock.
    case Qt::Key_L: m_device.setLocked(!m_device.isLocked()); break;
    case Qt::Key_S: flip(Toggle::screenOn); break;
    case Qt::Key_C: flip(Toggle::camera); break;
    case Qt::Key_E: flip(Toggle::emergencyCall); break;
    case Qt::Key_P: flip(Toggle::posterBoard); break;
    case Qt::Key_K: flip(Toggle::callScreen); break;
    case Qt::Key_A: flip(Toggle::activeCall); break;
    case Qt::Key_B: flip(Toggle::lowPowerMode); break;
    case Qt::Key_D:
        m_device.setAppearance(isDark() ? platform::Appearance::light : platform::Appearance::dark);
        break;
    case Qt::Key_Escape:
        // The first Escape only closes help; the next one clears the four overlay toggles, leaving
        // screenOn, activeCall and lowPowerMode as they are.
        if (m_help->isVisible()) {
            m_help->hide();
            break;
        }
        for (Toggle overlay : {Toggle::camera, Toggle::emergencyCall, Toggle::posterBoard, Toggle::callScreen})
            if (m_device.isOn(overlay))
                m_device.set(overlay, false);
        break;
    case Qt::Key_F1:
    case Qt::Key_Question:
        m_help->setVisible(!m_help->isVisible());
        // Raised at once so help covers everything before the next refresh.
        m_help->raise();
        break;
    case Qt::Key_Q:
        // Only Ctrl+Q quits; a plain Q falls through to QWidget unaccepted, like any unhandled
        // key.
        if (event->modifiers() & Qt::ControlModifier) {
            QApplication::quit();
            break;
        }
        [[fallthrough]];
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}
