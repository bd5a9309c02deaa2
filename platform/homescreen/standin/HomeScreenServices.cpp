#include "HomeScreenServices.h"

#include "HomeScreenAdaptors.h"
#include "HomeScreenPage.h"
#include "HomeScreenWindow.h"
#include "LockScreenPage.h"
#include "Relauncher.h"
#include "SimulatedDevice.h"
#include "StaticWallpaperStore.h"
#include "WallpaperLayer.h"

#include "platform/BusCaller.h"
#include "platform/DesktopOpener.h"
#include "platform/HomeScreenService.h"
#include "platform/LogText.h"

#include <QApplication>
#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

const QString kErrorPrefix = QStringLiteral("xy.halcyra.HomeScreen.Error.");

// Encoded through an RGB32 copy, which drops any alpha channel, so grabs carry only opaque pixels.
QByteArray pngOf(const QPixmap& pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.toImage().convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG");
    return bytes;
}

// Counts only direct children, the views placed straight into the layer, not their inner widgets.
int wallpaperChildren(const QWidget* layer)
{
    return int(layer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
}

// A plug-in's wallpaper view reports itself through these properties (the renderer's views have
// them); the stand-in reads them by name and links no renderer.
constexpr const char* kAnimatingProperty = "animating";
constexpr const char* kPresentedFramesProperty = "presentedFrames";
// The library's view names the presets it last read from the preferences.
constexpr const char* kHomePresetProperty = "homePreset";
constexpr const char* kLockPresetProperty = "lockPreset";

struct WallpaperMotion {
    bool animating = false;
    qulonglong presentedFrames = 0;
};

// The shown views in a layer: whether any of them animates, and the frames they presented.
WallpaperMotion motionIn(const QWidget* layer)
{
    WallpaperMotion motion;
    const auto widgets = layer->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        // Judged relative to the layer, so views still count while the whole layer is hidden
        // behind another screen.
        if (!widget->isVisibleTo(layer))
            continue;
        motion.animating = motion.animating || widget->property(kAnimatingProperty).toBool();
        // A view without the property gives an invalid variant, which adds 0 and leaves animating
        // unchanged.
        motion.presentedFrames += widget->property(kPresentedFramesProperty).toULongLong();
    }
    return motion;
}

// The first view in the layers that reports the property, as a string; empty where none does.
QString reportedText(std::initializer_list<const QWidget*> layers, const char* property)
{
    for (const QWidget* layer : layers) {
        for (const QWidget* widget : layer->findChildren<QWidget*>()) {
            const QVariant value = widget->property(property);
            // The search stops at the first widget that has the property at all, even with empty
            // text, and it searches the lock layer before the home layer.
            if (value.isValid())
                return value.toString();
        }
    }
    return {};
}

} // namespace

HomeScreenServices::HomeScreenServices(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
    // Each adaptor is parented to this object and freed with it; ExportAdaptors in registerOnBus
    // publishes all three.
    new RelaunchAdaptor(this);
    new WallpaperAdaptor(this);
    new ControlAdaptor(this);
}

bool HomeScreenServices::registerOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "homescreen: no session bus; the relaunch, wallpaper and control services are off\n");
        return false;
    }
    // The object is exported before the name is claimed, so a caller that sees the name already
    // finds its interfaces.
    if (!bus.registerObject(QString::fromLatin1(platform::homescreen::kObjectPath), this, QDBusConnection::ExportAdaptors)) {
        std::fprintf(stderr, "homescreen: cannot register %s\n", platform::homescreen::kObjectPath);
        return false;
    }
    if (!bus.registerService(QString::fromLatin1(platform::homescreen::kServiceName))) {
        platform::printLine(stderr, QStringLiteral("homescreen: the bus name %1 is taken: %2")
                                        .arg(QLatin1String(platform::homescreen::kServiceName), bus.lastError().message()));
        return false;
    }
    return true;
}

void HomeScreenServices::fail(const QString& name, const QString& message)
{
    // A direct call, not one from the bus, gets no error; the handler's own early return is the
    // only effect.
    if (calledFromDBus())
        sendErrorReply(kErrorPrefix + name, message);
}

bool HomeScreenServices::refusesCaller() const
{
    // Direct calls are never refused. A bus caller is refused unless it runs as this user, and it
    // gets an access-denied error instead of a result.
    if (!calledFromDBus() || platform::BusCaller::runsAsThisUser(connection(), message()))
        return false;
    std::fprintf(stderr, "homescreen: refused a call of %s from %s, which runs as another user\n",
                 qPrintable(message().member()), qPrintable(message().service()));
    sendErrorReply(QString::fromLatin1(platform::BusCaller::kAccessDenied), platform::BusCaller::refusalText());
    return true;
}

void HomeScreenServices::openTargetUrl(const QString& url)
{
    // Recorded before opening, so OpenedUrls and state list it even when desktop opening is off or
    // fails.
    m_openedUrls << url;
    std::fprintf(stderr, "homescreen: opening %s\n", qPrintable(platform::escapedForLog(url)));
    if (!m_collaborators.openUrlsOnDesktop)
        return;
    if (const QString error = platform::DesktopOpener::startDetached(QUrl(url)); !error.isEmpty())
        platform::printLine(stderr, QStringLiteral("homescreen: could not open %1: %2").arg(platform::escapedForLog(url), error));
}

void HomeScreenServices::relaunch(const QString& reason, uint options, const QString& targetUrl)
{
    if (refusesCaller())
        return;
    Q_UNUSED(options);
    // The caller ends itself once this returns and relies on the restart, so a bad target costs
    // only the target: it is dropped, never opened, and answered with an error, and the home
    // screen restarts all the same.
    QString target = targetUrl;
    // A non-empty refusal names the reason, which goes into both the log and the error. The target
    // is then cleared, so the restart opens nothing.
    if (const QString refusal = Relauncher::refusalOf(target); !refusal.isEmpty()) {
        platform::printLine(stderr, QStringLiteral("homescreen: the target URL \"%1\" %2; it is not opened")
                                        .arg(platform::escapedForLog(target), refusal));
        fail(QStringLiteral("InvalidTarget"), QStringLiteral("The target URL %1; the home screen restarts without it.").arg(refusal));
        target.clear();
    }
    std::fprintf(stderr, "homescreen: relaunching (%s)\n", qPrintable(platform::escapedForLog(reason)));
    // Answer first, then restart from the event loop: the caller's reply must leave before the
    // process image is replaced.
    QTimer::singleShot(0, this, [this, target] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // A blocking call to the bus: once it returns, every reply queued before it was written,
        // and the name is free for the new process.
        bus.interface()->unregisterService(QString::fromLatin1(platform::homescreen::kServiceName));
        // The two lines after this run only when the process was not replaced: the failure is
        // logged, and the name is taken back so the services stay reachable.
        const QString error = m_collaborators.relauncher.relaunch(target);
        platform::printLine(stderr, QStringLiteral("homescreen: relaunch failed: %1").arg(error));
        bus.registerService(QString::fromLatin1(platform::homescreen::kServiceName));
    });
}

void HomeScreenServices::clearVideo()
{
    if (refusesCaller())
        return;
    m_collaborators.wallpapers.clearVideo();
}

void HomeScreenServices::setImages(const QString& appearance, const QByteArray& png, const QString& optionsName,
                                   int wallpaperMode, double parallaxFactor, int location, int style)
{
    if (refusesCaller())
        return;
    // Only appearance, png and location are acted on; the other arguments are accepted to match
    // the callers' signature.
    Q_UNUSED(optionsName);
    Q_UNUSED(wallpaperMode);
    Q_UNUSED(parallaxFactor);
    Q_UNUSED(style);
    // Locations 1 to 3 are accepted, 3 being both screens; 0 or 4 gets InvalidLocation and changes
    // nothing.
    if (location < 1 || location > platform::homescreen::kWallpaperLocationBoth) {
        fail(QStringLiteral("InvalidLocation"), QStringLiteral("Unknown wallpaper location %1.").arg(location));
        return;
    }
    // The store reports a bad image as a non-empty message, which is passed on as InvalidImage.
    const QString error = m_collaborators.wallpapers.setImage(appearance, png);
    if (!error.isEmpty())
        fail(QStringLiteral("InvalidImage"), error);
}

void HomeScreenServices::setLocked(bool locked)
{
    if (refusesCaller())
        return;
    m_collaborators.device.setLocked(locked);
}

void HomeScreenServices::setState(const QString& name, bool on)
{
    if (refusesCaller())
        return;
    SimulatedDevice::Toggle toggle;
    // Unknown names are refused before any change. A false from set means the toggle shows only on
    // the lock screen.
    if (!SimulatedDevice::toggleFromName(name, &toggle)) {
        fail(QStringLiteral("UnknownState"), QStringLiteral("Unknown state \"%1\".").arg(name));
        return;
    }
    if (!m_collaborators.device.set(toggle, on))
        fail(QStringLiteral("NotLocked"), QStringLiteral("\"%1\" shows only on the lock screen.").arg(name));
}

void HomeScreenServices::setAppearance(const QString& appearance)
{
    if (refusesCaller())
        return;
    // Names are matched exactly and case-sensitively, so "Dark" gets UnknownAppearance.
    if (appearance == QLatin1String("light"))
        m_collaborators.device.setAppearance(platform::Appearance::light);
    else if (appearance == QLatin1String("dark"))
        m_collaborators.device.setAppearance(platform::Appearance::dark);
    else if (appearance == QLatin1String("unspecified"))
        m_collaborators.device.setAppearance(platform::Appearance::unspecified);
    else
        fail(QStringLiteral("UnknownAppearance"), QStringLiteral("Unknown appearance \"%1\".").arg(appearance));
}

QVariantMap HomeScreenServices::state() const
{
    // A refused caller has already received an error, so this empty map is not its answer.
    if (refusesCaller())
        return {};
    const SimulatedDevice& device = m_collaborators.device;
    QVariantMap map;
    map.insert(QStringLiteral("locked"), device.isLocked());
    map.insert(QStringLiteral("inTransition"), device.isInTransition());
    map.insert(QStringLiteral("lockCover"), device.lockCover());
    // Every toggle except lowPowerMode, which is reported below in two forms.
    for (auto toggle : {SimulatedDevice::Toggle::camera, SimulatedDevice::Toggle::emergencyCall, SimulatedDevice::Toggle::posterBoard,
                        SimulatedDevice::Toggle::callScreen, SimulatedDevice::Toggle::activeCall, SimulatedDevice::Toggle::screenOn})
        map.insert(SimulatedDevice::nameOf(toggle), device.isOn(toggle));
    // SetState("lowPowerMode") flips the simulated switch; the key of that name reports the mode in
    // effect, which the desktop's power profile can turn on too.
    map.insert(QStringLiteral("lowPowerMode"), device.isLowPowerModeInEffect());
    map.insert(QStringLiteral("simulatedLowPowerMode"), device.isOn(SimulatedDevice::Toggle::lowPowerMode));
    const char* appearances[] = {"unspecified", "light", "dark"};
    // Indexed by the enum's integer value, so these names must stay in the order of
    // platform::Appearance's enumerators.
    map.insert(QStringLiteral("appearance"), QString::fromLatin1(appearances[int(device.appearance())]));
    map.insert(QStringLiteral("loadedPlugins"), m_collaborators.loadedPlugins);
    map.insert(QStringLiteral("failedPlugins"), m_collaborators.failedPlugins);
    map.insert(QStringLiteral("openedUrls"), m_openedUrls);
    map.insert(QStringLiteral("lockScreenWallpaperViews"), wallpaperChildren(m_collaborators.window.lockScreen()->wallpaperLayer()));
    map.insert(QStringLiteral("homeScreenWallpaperViews"), wallpaperChildren(m_collaborators.window.homeScreen()->wallpaperLayer()));
    // Motion is read from the layer in front only, while the preset names below search both
    // layers.
    const WallpaperMotion motion = motionIn(frontWallpaperLayer());
    map.insert(QStringLiteral("wallpaperAnimating"), motion.animating);
    map.insert(QStringLiteral("wallpaperFrames"), motion.presentedFrames);
    const std::initializer_list<const QWidget*> layers = {m_collaborators.window.lockScreen()->wallpaperLayer(),
                                                          m_collaborators.window.homeScreen()->wallpaperLayer()};
    map.insert(QStringLiteral("wallpaperHomePreset"), reportedText(layers, kHomePresetProperty));
    map.insert(QStringLiteral("wallpaperLockPreset"), reportedText(layers, kLockPresetProperty));
    map.insert(QStringLiteral("clearVideoCount"), m_collaborators.wallpapers.clearVideoCount());
    map.insert(QStringLiteral("pid"), qint64(QApplication::applicationPid()));
    map.insert(QStringLiteral("windowTitle"), m_collaborators.window.windowTitle());
    return map;
}

QByteArray HomeScreenServices::grab() const
{
    if (refusesCaller())
        return {};
    // Grabs the whole window, with the lock and home screens as they are currently stacked.
    return pngOf(m_collaborators.window.grab());
}

QByteArray HomeScreenServices::grabWallpaper() const
{
    if (refusesCaller())
        return {};
    // Grabs the layer and its views only; the clock layer painted over it is a sibling, so it is
    // left out.
    return pngOf(frontWallpaperLayer()->grab());
}

WallpaperLayer* HomeScreenServices::frontWallpaperLayer() const
{
    // The lock screen's while it covers the home screen.
    const bool lockInFront = m_collaborators.device.isLocked();
    // Decided by isLocked alone; isInTransition is not consulted.
    return lockInFront ? m_collaborators.window.lockScreen()->wallpaperLayer() : m_collaborators.window.homeScreen()->wallpaperLayer();
}

void HomeScreenServices::quit()
{
    if (refusesCaller())
        return;
    // Deferred to the event loop so the Quit reply goes out before the application leaves its
    // loop.
    QTimer::singleShot(0, qApp, &QApplication::quit);
}

QStringList HomeScreenServices::openedUrls() const
{
    if (refusesCaller())
        return {};
    return m_openedUrls;
}
