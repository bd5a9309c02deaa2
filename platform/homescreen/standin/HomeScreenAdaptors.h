#pragma once

#include "HomeScreenServices.h"

#include <QDBusAbstractAdaptor>

// The three interfaces of the stand-in's object. The interface names are fixed by its callers
// (platform/HomeScreenService.h); Qt needs them as literals here.

class RelaunchAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "xy.halcyra.HomeScreen.Relaunch")
public:
    explicit RelaunchAdaptor(HomeScreenServices* services)
        : QDBusAbstractAdaptor(services)
        , m_services(services)
    {
    }

public slots:
    void Relaunch(const QString& reason, uint options, const QString& targetUrl) { m_services->relaunch(reason, options, targetUrl); }

private:
    HomeScreenServices* m_services;
};

class WallpaperAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "xy.halcyra.HomeScreen.Wallpaper")
public:
    explicit WallpaperAdaptor(HomeScreenServices* services)
        : QDBusAbstractAdaptor(services)
        , m_services(services)
    {
    }

public slots:
    void ClearVideo() { m_services->clearVideo(); }
    void SetImages(const QString& appearance, const QByteArray& png, const QString& optionsName, int wallpaperMode,
                   double parallaxFactor, int location, int style)
    {
        m_services->setImages(appearance, png, optionsName, wallpaperMode, parallaxFactor, location, style);
    }

private:
    HomeScreenServices* m_services;
};

// For tests and scripts: every simulated state, a look at the screen, and quitting.
class ControlAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "xy.halcyra.HomeScreen.Control")
public:
    explicit ControlAdaptor(HomeScreenServices* services)
        : QDBusAbstractAdaptor(services)
        , m_services(services)
    {
    }

public slots:
    void SetLocked(bool locked) { m_services->setLocked(locked); }
    // name: camera, emergencyCall, posterBoard, callScreen, activeCall, screenOn, lowPowerMode (the
    // simulated switch).
    void SetState(const QString& name, bool on) { m_services->setState(name, on); }
    // "light", "dark" or "unspecified".
    void SetAppearance(const QString& appearance) { m_services->setAppearance(appearance); }
    // Also the wallpaper of the screen in front: wallpaperAnimating (whether its picture may still
    // change) and wallpaperFrames (the frames it presented).
    QVariantMap State() { return m_services->state(); }
    // The whole screen, and the wallpaper of the screen in front without its content, as PNG.
    QByteArray Grab() { return m_services->grab(); }
    QByteArray GrabWallpaper() { return m_services->grabWallpaper(); }
    QStringList OpenedUrls() { return m_services->openedUrls(); }
    void Quit() { m_services->quit(); }

private:
    HomeScreenServices* m_services;
};
