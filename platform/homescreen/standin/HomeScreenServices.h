#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class HomeScreenWindow;
class Relauncher;
class SimulatedDevice;
class StaticWallpaperStore;
class WallpaperLayer;

// The object behind the stand-in's bus name: the relaunch service, the static wallpaper store and
// the control interface for tests and scripts, each an adaptor on this object. Main thread only.
class HomeScreenServices : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // What the services act on, borrowed (each outlives the services), and what the start found.
    struct Collaborators {
        SimulatedDevice& device;
        StaticWallpaperStore& wallpapers;
        HomeScreenWindow& window;
        const Relauncher& relauncher;
        QStringList loadedPlugins;
        QStringList failedPlugins;
        // Whether a target URL goes to the desktop; either way it is recorded and logged.
        bool openUrlsOnDesktop;
    };

    explicit HomeScreenServices(Collaborators collaborators, QObject* parent = nullptr);

    // Registers the object and the bus name; returns false (and says why on stderr) when the name
    // is taken or there is no bus. The stand-in runs on without its services then.
    bool registerOnBus();

    // Opens a relaunch's target URL: logged, recorded for the control interface and, unless
    // isolated, handed to the desktop.
    void openTargetUrl(const QString& url);

    // Adaptor entry points. A caller of another user is answered with an access-denied error and
    // changes nothing.
    void relaunch(const QString& reason, uint options, const QString& targetUrl);
    void clearVideo();
    void setImages(const QString& appearance, const QByteArray& png, const QString& optionsName, int wallpaperMode,
                   double parallaxFactor, int location, int style);
    void setLocked(bool locked);
    void setState(const QString& name, bool on);
    void setAppearance(const QString& appearance);
    QVariantMap state() const;
    QByteArray grab() const;
    QByteArray grabWallpaper() const;
    QStringList openedUrls() const;
    void quit();

private:
    // True, after answering with an error, for a bus call from another user.
    bool refusesCaller() const;
    void fail(const QString& name, const QString& message);
    // The wallpaper layer of the screen in front.
    WallpaperLayer* frontWallpaperLayer() const;

    Collaborators m_collaborators;
    QStringList m_openedUrls;
};
