/*
 * Tests application restart, the static wallpaper, the Touch ID answer and suspension against fake
 * home-screen services. The fakes are exported on a second session-bus connection named
 * fake-homescreen, so every call goes over the bus. Termination swaps in a counting terminate
 * handler, so an ending is recorded instead of ending the test run. Calls that must not block the
 * main thread run on a std::thread. They post a flag back with mainAsync, while waitUntil on the
 * main thread lets the fake answer.
 */
#include "Printers.h"

#include "shared/ARVDeviceInfo.h"
#include "shared/ARVUtils.h"

#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/HomeScreenService.h"
#include "platform/MainQueue.h"
#include "platform/testing/TestSupport.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using platform::testing::sandboxPath;
using platform::testing::waitUntil;

namespace {

// The home screen's services, served from a connection of their own so that calls really cross
// the bus.
class FakeRelaunchService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "xy.halcyra.HomeScreen.Relaunch")
public:
    // One entry per Relaunch call, in arrival order.
    struct Request { QString reason; uint options; QString targetUrl; };
    std::vector<Request> requests;
    // The last call's message, kept so the test can send the reply when it chooses.
    QDBusMessage pendingReply;

public slots:
    // The trailing QDBusMessage is filled in by Qt with the incoming call and is not part of the
    // bus signature, so callers pass three arguments.
    void Relaunch(const QString& reason, uint options, const QString& targetUrl, const QDBusMessage& message)
    {
        requests.push_back({reason, options, targetUrl});
        message.setDelayedReply(true); // answered by the test, to show that the ending waits for it
        pendingReply = message;
    }
};

// Records the order of calls and the last SetImages arguments. The numeric fields start at -1 so a
// value that was never received can be told apart.
class FakeWallpaperService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "xy.halcyra.HomeScreen.Wallpaper")
public:
    QStringList calls;
    QString appearance, optionsName;
    QByteArray png;
    int wallpaperMode = -1, location = -1, style = -1;
    double parallaxFactor = -1;

public slots:
    void ClearVideo() { calls.append("ClearVideo"); }
    void SetImages(const QString& appearanceWord, const QByteArray& image, const QString& name, int mode,
                   double parallax, int where, int interfaceStyle)
    {
        calls.append("SetImages");
        appearance = appearanceWord;
        png = image;
        optionsName = name;
        wallpaperMode = mode;
        parallaxFactor = parallax;
        location = where;
        style = interfaceStyle;
    }
};

// A home screen that answers every wallpaper call with an error, or only the second one.
class RefusingWallpaperService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "xy.halcyra.HomeScreen.Wallpaper")
public:
    // When false, ClearVideo returns normally and the caller goes on to SetImages.
    bool refuseClearVideo = true;
    int setImagesCalls = 0;

public slots:
    void ClearVideo()
    {
        if (refuseClearVideo)
            sendErrorReply(QDBusError::Failed, "no video here");
    }
    void SetImages(const QString&, const QByteArray&, const QString&, int, double, int, int)
    {
        // Counted to show whether the caller reached SetImages at all.
        ++setImagesCalls;
        sendErrorReply(QDBusError::InvalidArgs, "not an image");
    }
};

// Owns the second connection. The service name and object path come from the platform's constants,
// so the code under test finds the fake where it looks for the home screen.
class HomeScreen {
public:
    explicit HomeScreen(QObject* service)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-homescreen"))
    {
        EXPECT_TRUE(m_bus.registerService(platform::homescreen::kServiceName));
        EXPECT_TRUE(m_bus.registerObject(platform::homescreen::kObjectPath, service, QDBusConnection::ExportAllSlots));
    }
    // Disconnecting by name frees the service name for the next test's fake.
    ~HomeScreen() { QDBusConnection::disconnectFromBus("fake-homescreen"); }
    QDBusConnection& bus() { return m_bus; }

private:
    QDBusConnection m_bus;
};

// While alive, a terminate request only increments count and notes whether it ran on the main
// thread. The destructor restores an empty handler.
struct Termination {
    int count = 0;
    bool onMainThread = false;
    Termination()
    {
        ARVUtils::setTerminateHandler([this] {
            ++count;
            onMainThread = platform::isMainThread();
        });
    }
    ~Termination() { ARVUtils::setTerminateHandler({}); }
};

// Copies the sleeper binary to path the first time and starts it there; the sleeper pauses until a
// signal ends it. A second call with the same path reuses the copy.
std::unique_ptr<QProcess> startSleeperAt(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    if (!QFile::exists(path)) {
        EXPECT_TRUE(QFile::copy(SHARED_TEST_SLEEPER, path));
    }
    auto process = std::make_unique<QProcess>();
    process->start(path, {});
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

} // namespace

TEST(SystemServices, RestartStopsOnlyTheFirstCarPlayWallpaperThenRelaunchesAndEnds)
{
    FakeRelaunchService service;
    HomeScreen homeScreen(&service);
    Termination termination;

    const QString carPlay = "/Applications/CarPlayWallpaper.app/CarPlayWallpaper";
    // Its path contains the carPlay path but continues to /helper. It must be left running, as
    // checked at 496.
    auto inTheMiddle = startSleeperAt(sandboxPath() + "/m" + carPlay + "/helper");
    auto first = startSleeperAt(sandboxPath() + "/x" + carPlay);
    auto second = startSleeperAt(sandboxPath() + "/x" + carPlay);
    // Both copies share one path. The lower process id is the one expected to be stopped, and the
    // other must keep running.
    QProcess* lower = first->processId() < second->processId() ? first.get() : second.get();
    QProcess* higher = lower == first.get() ? second.get() : first.get();

    ARVUtils::performClearExitWithURL(QUrl("glowmesh://navigate/more"));

    ASSERT_TRUE(lower->waitForFinished(10000));
    EXPECT_EQ(lower->exitStatus(), QProcess::CrashExit); // ended by the signal
    // The relaunch is asked for only after the stop.
    ASSERT_TRUE(waitUntil([&] { return service.requests.size() == 1; }));
    EXPECT_EQ(service.requests[0].reason, "Aurivane");
    // The exact option value the relaunch must carry.
    EXPECT_EQ(service.requests[0].options, 2u);
    EXPECT_EQ(service.requests[0].targetUrl, "glowmesh://navigate/more");
    EXPECT_EQ(higher->state(), QProcess::Running);
    EXPECT_EQ(inTheMiddle->state(), QProcess::Running);

    // No answer yet, so the application is still there.
    EXPECT_EQ(termination.count, 0);
    // Answering the held call is what lets the ending go on.
    homeScreen.bus().send(service.pendingReply.createReply());
    ASSERT_TRUE(waitUntil([&] { return termination.count == 1; }));
    EXPECT_TRUE(termination.onMainThread);
    // Still one request: the relaunch is not retried while waiting.
    EXPECT_EQ(service.requests.size(), 1u);
}

TEST(SystemServices, RestartWithoutURLOrCarPlaySendsOneEmptyTargetAndEnds)
{
    FakeRelaunchService service;
    HomeScreen homeScreen(&service);
    Termination termination;

    // No URL and no matching process, so the request carries an empty target.
    ARVUtils::performClearExit();
    ASSERT_TRUE(waitUntil([&] { return service.requests.size() == 1; }));
    EXPECT_EQ(service.requests[0].targetUrl, "");
    homeScreen.bus().send(service.pendingReply.createReply());
    ASSERT_TRUE(waitUntil([&] { return termination.count == 1; }));
    EXPECT_EQ(service.requests.size(), 1u);
}

TEST(SystemServices, RestartEndsTheApplicationEvenWhenNoHomeScreenAnswers)
{
    // No HomeScreen here, so no service answers the call, yet the ending still happens on the main
    // thread.
    Termination termination;
    ARVUtils::performClearExit();
    EXPECT_TRUE(waitUntil([&] { return termination.count == 1; }));
    EXPECT_TRUE(termination.onMainThread);
}

TEST(SystemServices, StaticWallpaperGoesToTheHomeScreenBelowVersion16)
{
    FakeWallpaperService service;
    HomeScreen homeScreen(&service);
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));

    // Below version 16 the wallpaper goes to the home screen. In these cases style 2 gives dark,
    // and 0 and 1 give light. From 16 on, no call is made.
    struct Case { const char* version; long long style; QStringList calls; const char* appearance; const char* name; };
    const Case cases[] = {
        {"15.7", 0, {"ClearVideo", "SetImages"}, "light", "1234.Aurivane.Light"},
        {"15.0", 2, {"ClearVideo", "SetImages"}, "dark", "1234.Aurivane.Dark"},
        {"15.0", 1, {"ClearVideo", "SetImages"}, "light", "1234.Aurivane.Light"},
        {"16.0", 2, {}, "", ""},
        {"18.0", 1, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " style " << c.style);
        // The same fake serves every case, so its records are cleared first.
        service.calls.clear();
        service.appearance.clear();
        service.optionsName.clear();
        platform::Device device;
        device.systemVersion = c.version;
        // The version that setWallpaperImage reads for this case.
        platform::Device::setCurrent(device);

        // Called off the main thread, as the snapshot does; the main thread serves the fake.
        bool done = false;
        // done is set through mainAsync, so seeing it on the main thread means the call has
        // returned.
        std::thread caller([&] {
            ARVUtils::setWallpaperImage(image, c.style);
            platform::mainAsync([&] { done = true; });
        });
        // Generous bound for the bus round trip.
        EXPECT_TRUE(waitUntil([&] { return done; }, std::chrono::seconds(30)));
        caller.join();

        EXPECT_EQ(service.calls, c.calls);
        EXPECT_EQ(service.appearance, c.appearance);
        EXPECT_EQ(service.optionsName, c.name);
        // Arguments are checked only when calls were expected, since otherwise they keep older
        // values.
        if (!c.calls.isEmpty()) {
            EXPECT_EQ(service.wallpaperMode, c.style);
            EXPECT_EQ(service.style, c.style);
            // Every case expects location 3 and no parallax.
            EXPECT_EQ(service.location, 3);
            EXPECT_EQ(service.parallaxFactor, 0.0);
            // Decoding the PNG and reading one pixel shows the image crossed the bus intact.
            const QImage received = QImage::fromData(service.png, "PNG");
            EXPECT_EQ(received.size(), image.size());
            EXPECT_EQ(received.pixelColor(2, 1), QColor(10, 200, 30));
        }
    }
}

TEST(SystemServices, AStaticWallpaperThatIsNotSetIsAFailure)
{
    platform::Device device;
    device.systemVersion = "15.0";
    platform::Device::setCurrent(device);
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const auto setOffTheMainThread = [](const QImage& picture, QString* error) {
        // Starts true, so a false result can only come from the call.
        bool set = true;
        bool done = false;
        std::thread caller([&] {
            set = ARVUtils::setWallpaperImage(picture, 1, error);
            platform::mainAsync([&] { done = true; });
        });
        EXPECT_TRUE(waitUntil([&] { return done; }, std::chrono::seconds(30)));
        caller.join();
        return set;
    };

    QString error;
    // Made before any fake is registered, so no one takes the call and the call must report an
    // error.
    EXPECT_FALSE(setOffTheMainThread(image, &error)) << "nobody took it";
    EXPECT_FALSE(error.isEmpty());

    RefusingWallpaperService service;
    HomeScreen homeScreen(&service);
    // setImagesCalls is how far the call got. A null image fails before SetImages, a refused
    // ClearVideo stops before it, and a refused SetImages is reached once.
    struct Case { const char* what; QImage image; bool refuseClearVideo; int setImagesCalls; };
    const Case cases[] = {
        {"an image that cannot be encoded", QImage(), false, 0},
        {"the video is not cleared", image, true, 0},
        {"the images are refused", image, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.refuseClearVideo = c.refuseClearVideo;
        service.setImagesCalls = 0;
        error.clear();
        EXPECT_FALSE(setOffTheMainThread(c.image, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(service.setImagesCalls, c.setImagesCalls);
    }
}

// Only Answer::yes gives Touch ID; no, none and notANumber all give false.
TEST(SystemServices, TouchIdOnlyForAYesAnswer)
{
    using Answer = platform::Device::TouchIdAnswer;
    struct Case { Answer answer; bool hasTouchID; };
    for (const Case& c : {Case{Answer::yes, true}, Case{Answer::no, false}, Case{Answer::none, false},
                          Case{Answer::notANumber, false}}) {
        platform::Device device;
        device.touchId = c.answer;
        EXPECT_EQ(ARVDeviceInfo(device).hasTouchID(), c.hasTouchID);
    }
    platform::Device device;
    device.touchId = Answer::yes;
    platform::Device::setCurrent(device);
    EXPECT_TRUE(ARVDeviceInfo::shared().hasTouchID());
    // Fixed at creation.
    platform::Device::setCurrent(platform::Device{});
    EXPECT_TRUE(ARVDeviceInfo::shared().hasTouchID());
}

TEST(SystemServices, SuspendIsRecordedAndMinimisesTheWindows)
{
    QWindow window;
    window.show();
    // The count is compared with its value before, since other tests may also have suspended.
    const int before = ARVUtils::suspendRequestCount();
    ARVUtils::suspend();
    EXPECT_EQ(ARVUtils::suspendRequestCount(), before + 1);
    EXPECT_TRUE(window.windowStates() & Qt::WindowMinimized);
}

// The confirmation of the settings application goes on when its scene phase becomes background;
// desktop Qt keeps a minimised application Active, so the phase has to come from the windows.
TEST(SystemServices, SuspendPutsTheApplicationInTheBackgroundUntilAWindowIsBack)
{
    using State = platform::Application::State;
    platform::Application& app = platform::Application::instance();
    QWidget window;
    window.resize(200, 100);
    window.show();
    QWidget hiddenBefore; // a window that is not shown counts for nothing
    hiddenBefore.show();
    hiddenBefore.hide();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    // Precondition: the application must not start in the background, or the change could not be
    // seen.
    ASSERT_NE(app.state(), State::background);

    std::vector<State> phases;
    QObject receiver;
    // receiver is the connection's context, so the lambda is disconnected when the test ends,
    // before phases goes away.
    QObject::connect(&app, &platform::Application::stateChanged, &receiver, [&](State state) { phases.push_back(state); });
    ARVUtils::suspend();
    EXPECT_EQ(app.state(), State::background);
    // Exactly one change, to background, during the suspend call itself.
    EXPECT_EQ(phases, std::vector<State>{State::background});
    // The platform's own reports of the minimising, queued before this, change nothing.
    ASSERT_TRUE(platform::testing::drainMainQueue());
    EXPECT_TRUE(window.windowHandle()->windowStates() & Qt::WindowMinimized);
    EXPECT_EQ(app.state(), State::background);

    // Bringing the window back must move the phase out of background, adding the second recorded
    // change.
    window.showNormal();
    EXPECT_TRUE(waitUntil([&] { return app.state() != State::background; }));
    EXPECT_EQ(phases.size(), 2u);
}

#include "SystemServicesTest.moc"
