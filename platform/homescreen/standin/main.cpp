// The home-screen stand-in: a window that plays the device screen, loads the wallpaper plug-ins
// and serves the relaunch, wallpaper and control services on the session bus.
#include "DesktopAppearance.h"
#include "HomeScreenPage.h"
#include "HomeScreenServices.h"
#include "HomeScreenWindow.h"
#include "LockScreenPage.h"
#include "PluginLoader.h"
#include "Relauncher.h"
#include "ServiceKeeper.h"
#include "SimulatedDevice.h"
#include "StaticWallpaperStore.h"
#include "WallpaperLayer.h"

#include "platform/Device.h"
#include "platform/HostPluginRegistry.h"
#include "platform/LogText.h"
#include "platform/PowerState.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

// Holds what the command line asked for, filled by parseOptions with defaults for anything not
// given.
struct Options {
    QString pluginFolder;
    ScreenMode mode = ScreenMode::phone;
    QSize size; // the mode's when empty
    QString bundleIdentifier;
    platform::Appearance appearance = platform::Appearance::light;
    // This is set only when --appearance was passed, so an explicit choice stops the desktop's
    // scheme from being followed.
    bool appearanceGiven = false;
    bool startUnlocked = false;
    bool isolated = false;
    // Negative values are refused; zero is allowed.
    int slideMilliseconds = SimulatedDevice::kTransitionMilliseconds;
};

// Help printed, or options refused: the status to end with. Nothing when the options were taken.
std::optional<int> parseOptions(const QApplication& app, Options* options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays the device's home screen and hosts the wallpaper plug-ins."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption plugins(QStringLiteral("plugins"), QStringLiteral("Folder whose libraries are loaded at start."),
                                     QStringLiteral("folder"), QStringLiteral(VIVRA_HOMESCREEN_PLUGIN_DIR));
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("phone (390×844), pad (820×1180) or carplay (800×480)."),
                                  QStringLiteral("mode"), QStringLiteral("phone"));
    // The string_view is converted with its explicit length, so no terminating null is relied on.
    const auto text = [](std::string_view identifier) { return QString::fromLatin1(identifier.data(), qsizetype(identifier.size())); };
    const QString homeScreenIdentifier = text(platform::Device::kHomeScreenBundleIdentifier);
    const QString carPlayIdentifier = text(platform::Device::kCarPlayBundleIdentifier);
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Screen size in points instead of the mode's, for example 1920x1080."),
                                  QStringLiteral("WxH"));
    const QCommandLineOption bundle(QStringLiteral("bundle-id"),
                                    QStringLiteral("Bundle identifier of the process (default %1, %2 in CarPlay mode).")
                                        .arg(homeScreenIdentifier, carPlayIdentifier),
                                    QStringLiteral("identifier"));
    const QCommandLineOption appearance(QStringLiteral("appearance"),
                                        QStringLiteral("light, dark or unspecified (default: the desktop's preference, else light)."),
                                        QStringLiteral("appearance"));
    const QCommandLineOption unlocked(QStringLiteral("unlocked"), QStringLiteral("Start on the home screen."));
    const QCommandLineOption isolated(QStringLiteral("isolated"),
                                      QStringLiteral("Ignore the desktop's colour scheme and power profile, and record target "
                                                     "URLs instead of opening them (tests, scripts)."));
    const QCommandLineOption slide(QStringLiteral("slide-duration"),
                                   QStringLiteral("Milliseconds the lock screen takes to slide (default %1).")
                                       .arg(SimulatedDevice::kTransitionMilliseconds),
                                   QStringLiteral("milliseconds"));
    parser.addOptions({plugins, mode, size, bundle, appearance, unlocked, isolated, slide});
    // Parsed here rather than by the parser itself, whose error would print an argument raw.
    if (!parser.parse(app.arguments())) {
        // A refused command line ends with status 2, as every refusal below does.
        platform::printLine(stderr, QStringLiteral("homescreen: ") + parser.errorText());
        return 2;
    }
    if (parser.isSet(help)) {
        // Help is printed through escapedLines and ends with status 0.
        std::fprintf(stdout, "%s", qUtf8Printable(platform::escapedLines(parser.helpText())));
        return 0;
    }
    // When help-all is set, process() prints the fuller help and ends the program itself.
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(app); // Qt's options listed as well; the arguments are known to parse

    options->pluginFolder = parser.value(plugins);
    const QString modeName = parser.value(mode);
    // Anything other than pad, carplay or phone is refused; phone keeps the default.
    if (modeName == QLatin1String("pad"))
        options->mode = ScreenMode::pad;
    else if (modeName == QLatin1String("carplay"))
        options->mode = ScreenMode::carPlay;
    else if (modeName != QLatin1String("phone")) {
        platform::printLine(stderr, QStringLiteral("homescreen: unknown mode \"%1\"").arg(modeName));
        return 2;
    }
    if (parser.isSet(size)) {
        const QStringList sides = parser.value(size).split(QLatin1Char('x'));
        bool wide = false, high = false;
        // The value "1920x1080" splits into 1920 and 1080. "800" yields an empty second side and
        // fails toInt, while "1x2x3" has three parts and is refused by the size check.
        const int w = sides.value(0).toInt(&wide), h = sides.value(1).toInt(&high);
        if (sides.size() != 2 || !wide || !high || w < 1 || h < 1 || w > 16384 || h > 16384) {
            platform::printLine(stderr, QStringLiteral("homescreen: unknown size \"%1\"").arg(parser.value(size)));
            return 2;
        }
        options->size = QSize(w, h);
    }
    // When no bundle identifier is given, CarPlay mode gets its own default and every other mode
    // gets the home-screen one.
    options->bundleIdentifier = parser.isSet(bundle)
        ? parser.value(bundle)
        : (options->mode == ScreenMode::carPlay ? carPlayIdentifier : homeScreenIdentifier);
    if (parser.isSet(appearance)) {
        const QString name = parser.value(appearance);
        options->appearanceGiven = true;
        if (name == QLatin1String("light"))
            options->appearance = platform::Appearance::light;
        else if (name == QLatin1String("dark"))
            options->appearance = platform::Appearance::dark;
        else if (name == QLatin1String("unspecified"))
            options->appearance = platform::Appearance::unspecified;
        else {
            platform::printLine(stderr, QStringLiteral("homescreen: unknown appearance \"%1\"").arg(name));
            return 2;
        }
    }
    // CarPlay always starts unlocked, whatever was asked.
    options->startUnlocked = parser.isSet(unlocked) || options->mode == ScreenMode::carPlay;
    options->isolated = parser.isSet(isolated);
    if (parser.isSet(slide)) {
        bool number = false;
        options->slideMilliseconds = parser.value(slide).toInt(&number);
        if (!number || options->slideMilliseconds < 0) {
            platform::printLine(stderr, QStringLiteral("homescreen: the slide duration \"%1\" is not a number of milliseconds")
                                            .arg(parser.value(slide)));
            return 2;
        }
    }
    // No value here means parsing succeeded and main goes on.
    return std::nullopt;
}

// Phone breaks out of the switch and shares the fallback return, so any unlisted mode also maps to
// phone.
platform::Device::Idiom idiomOf(ScreenMode mode)
{
    switch (mode) {
    case ScreenMode::pad: return platform::Device::Idiom::pad;
    case ScreenMode::carPlay: return platform::Device::Idiom::carPlay;
    case ScreenMode::phone: break;
    }
    return platform::Device::Idiom::phone;
}

} // namespace

int main(int argc, char** argv)
{
    // Installed first, so any message logged afterwards goes through it.
    platform::installEscapingMessageHandler();
    // The keeper mode returns before any QApplication is built.
    if (ServiceKeeper::isWanted(argc, argv))
        return ServiceKeeper::run(argc, argv);
    // Built from the raw arguments before QApplication removes the ones Qt consumes.
    Relauncher relauncher(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("homescreen"));
    // The device has one look whatever the desktop's icon theme. Platforms without a desktop
    // theme (offscreen) search no system folder, so the data folders' icon folders are added.
    QStringList iconPaths = QIcon::themeSearchPaths();
    // Each generic data folder's icons subfolder is added once, skipping any already present.
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        if (!iconPaths.contains(data + QStringLiteral("/icons")))
            iconPaths << data + QStringLiteral("/icons");
    QIcon::setThemeSearchPaths(iconPaths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));

    Options options;
    // Parsing needs the application object, since it reads app.arguments().
    if (const auto status = parseOptions(app, &options))
        return *status;

    // The current device is copied, adjusted for the mode and bundle identifier, then made
    // current.
    platform::Device device = platform::Device::current();
    device.idiom = idiomOf(options.mode);
    device.bundleIdentifier = options.bundleIdentifier.toStdString();
    platform::Device::setCurrent(device);

    // A relaunch comes back where it was, in the appearance it had.
    const Relauncher::Resumption resumed = Relauncher::takeResumption();
    // The device starts locked unless --unlocked or CarPlay mode was given.
    SimulatedDevice simulated(!options.startUnlocked);
    simulated.setTransitionMilliseconds(options.slideMilliseconds);
    // A resumed appearance wins over the command line's.
    simulated.setAppearance(resumed.appearance.value_or(options.appearance));

    // Plug-ins register their callbacks while they load, before the screens exist.
    const PluginLoader::Report plugins = PluginLoader::loadFolder(options.pluginFolder);
    for (const QString& failure : plugins.failed)
        platform::printLine(stderr, QStringLiteral("homescreen: plug-in not loaded: %1").arg(failure));
    for (const QString& loaded : plugins.loaded)
        platform::printLine(stderr, QStringLiteral("homescreen: plug-in loaded: %1").arg(loaded));

    // Declared before the window, so as a local it is destroyed after it.
    StaticWallpaperStore wallpapers;
    HomeScreenWindow window(options.mode, simulated, wallpapers);
    const bool sizeGiven = !options.size.isEmpty();
    // An explicit size is passed with its flag; otherwise the mode's size is used. A resumed frame
    // position is handed on as well.
    window.placeOnScreen(sizeGiven ? options.size : screenSizeOf(options.mode), sizeGiven, resumed.frameTopLeft);
    // Read when a relaunch happens, so it records the window's position and the appearance at that
    // moment.
    relauncher.setResumption([&window, &simulated] { return Relauncher::Resumption{window.pos(), simulated.appearance()}; });

    DesktopAppearance desktopAppearance;
    // Isolated runs follow neither the desktop's power profile nor its colour scheme.
    if (!options.isolated) {
        platform::PowerState::processInfo().followDesktopPowerProfile();
        // Only without an explicit appearance is the desktop's scheme followed, each change
        // setting dark or light.
        if (!options.appearanceGiven) {
            QObject::connect(&desktopAppearance, &DesktopAppearance::schemeChanged, &simulated, [&simulated](bool dark) {
                simulated.setAppearance(dark ? platform::Appearance::dark : platform::Appearance::light);
            });
            // After a relaunch the appearance in effect stays until the desktop's changes.
            desktopAppearance.start(resumed.appearance ? DesktopAppearance::Start::listen : DesktopAppearance::Start::readAndListen);
        }
    }

    // Plug-ins loaded earlier are told of both wallpaper layers, lock screen first, once the
    // window exists.
    platform::HostPluginRegistry::instance().hostReady(
        {window.lockScreen()->wallpaperLayer(), window.homeScreen()->wallpaperLayer()});
    simulated.start();
    window.show();

    // The services are created after the window is shown; the last field is true unless the run is
    // isolated.
    HomeScreenServices services({simulated, wallpapers, window, relauncher, plugins.loaded, plugins.failed, !options.isolated});
    services.registerOnBus();

    const QString targetUrl = Relauncher::takeTargetUrl();
    // An empty target means none was handed over. Otherwise it is opened from a zero-delay timer,
    // so it runs once the event loop below starts.
    if (!targetUrl.isEmpty())
        QTimer::singleShot(0, &services, [&services, targetUrl] { services.openTargetUrl(targetUrl); });

    return app.exec();
}
