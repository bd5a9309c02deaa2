/*
 * Launches the home-screen executable as a child process and drives it over the session bus, where
 * each query or command becomes a blocking method call on its control object. The constructor
 * fixes the arguments and environment, showOn() may still change the environment, and start() must
 * come after both; the destructor asks the child to quit and kills it if it will not. call() turns
 * an error reply into its error name, while state(), grab() and grabWallpaper() turn any failure
 * into an empty map or a null image. MeanColor reduces grabbed images and named presets to average
 * RGB values, so tests can compare pictures by their distance.
 */
#include "HomeScreenClient.h"

#include "shared/PresetManager.h"

#include <platform/HomeScreenService.h>
#include <platform/testing/ChildProcess.h>
#include <platform/testing/TestSupport.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcessEnvironment>

#include <cmath>

namespace hs = platform::homescreen;
using platform::testing::waitUntil;

HomeScreenClient::HomeScreenClient(QStringList arguments)
    : m_arguments(std::move(arguments))
{
    // removeAll returns how many flags it took out, so zero means the flag was absent: the child
    // then runs isolated and, unless the caller chose an appearance, light. The flag itself is
    // never passed on to the child.
    if (m_arguments.removeAll(QStringLiteral("--follow-desktop")) == 0) {
        m_arguments << QStringLiteral("--isolated");
        if (!m_arguments.contains(QStringLiteral("--appearance")))
            m_arguments << QStringLiteral("--appearance") << QStringLiteral("light");
    } else {
        // The desktop's system services (the power profiles) are played on the test's private bus
        // as well, never the machine's.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Pointing the system bus address at the session bus address makes services the test
        // registers on its private session bus look like system services to the child.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
        m_process.setProcessEnvironment(environment);
    }
    m_process.setProgram(QStringLiteral(HOMESCREEN_EXECUTABLE));
    m_process.setArguments(m_arguments);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    platform::testing::endWithThisProcess(m_process);
}

HomeScreenClient::~HomeScreenClient()
{
    // There is nothing to stop when the process never started or has already ended.
    if (m_process.state() == QProcess::NotRunning)
        return;
    call("xy.halcyra.HomeScreen.Control", "Quit");
    // A graceful Quit gets five seconds; after that the process is killed and given two more
    // seconds to end.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void HomeScreenClient::showOn(const QString& display)
{
    // Starting from the environment the constructor set keeps the follow-desktop bus redirection.
    // An empty environment means none was set, so the system environment is copied in and the
    // child keeps the rest of it.
    QProcessEnvironment environment = m_process.processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    // Takes effect only when called before start().
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process.setProcessEnvironment(environment);
}

bool HomeScreenClient::start()
{
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    // state() yields an empty map on any failed call, so the first non-empty reply shows the
    // control service answers; the child gets twenty seconds to reach that point.
    return waitUntil([this] { return !state().isEmpty(); }, std::chrono::seconds(20));
}

QString HomeScreenClient::standardError()
{
    // readAllStandardError drains the pipe, so the output is appended to m_stderr and every call
    // returns everything written so far. The tests count log lines in it across restarts.
    m_stderr += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_stderr);
}

QDBusMessage HomeScreenClient::callMessage(const char* interface, const char* method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(hs::kServiceName), QString::fromLatin1(hs::kObjectPath),
                                                          QString::fromLatin1(interface), QString::fromLatin1(method));
    message.setArguments(arguments);
    // Blocks for up to ten seconds; a timeout or an absent service comes back as an error message,
    // not as an exception.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
}

QString HomeScreenClient::call(const char* interface, const char* method, const QVariantList& arguments)
{
    const QDBusMessage reply = callMessage(interface, method, arguments);
    // Success is the empty string, so the tests compare the result with QString().
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}

QVariantMap HomeScreenClient::state()
{
    const QDBusReply<QVariantMap> reply = callMessage("xy.halcyra.HomeScreen.Control", "State", {});
    // An invalid reply, whether an error, a timeout or a wrong type, becomes an empty map, which
    // callers treat as the process not answering.
    return reply.isValid() ? reply.value() : QVariantMap();
}

QString HomeScreenClient::setLocked(bool locked)
{
    return call("xy.halcyra.HomeScreen.Control", "SetLocked", {locked});
}

QString HomeScreenClient::setState(const char* name, bool on)
{
    return call("xy.halcyra.HomeScreen.Control", "SetState", {QString::fromLatin1(name), on});
}

QImage HomeScreenClient::grab()
{
    const QDBusReply<QByteArray> reply = callMessage("xy.halcyra.HomeScreen.Control", "Grab", {});
    // The child sends PNG bytes; a failed call or undecodable data gives a null image.
    return reply.isValid() ? QImage::fromData(reply.value(), "PNG") : QImage();
}

QImage HomeScreenClient::grabWallpaper()
{
    const QDBusReply<QByteArray> reply = callMessage("xy.halcyra.HomeScreen.Control", "GrabWallpaper", {});
    return reply.isValid() ? QImage::fromData(reply.value(), "PNG") : QImage();
}

bool HomeScreenClient::wallpaperAnimating()
{
    // A missing key reads as false, so a failed call reports that nothing is animating.
    return state().value(QStringLiteral("wallpaperAnimating")).toBool();
}

qulonglong HomeScreenClient::wallpaperFrames()
{
    return state().value(QStringLiteral("wallpaperFrames")).toULongLong();
}

QImage HomeScreenClient::stillWallpaper(std::chrono::milliseconds timeout)
{
    QImage still;
    // The result of waitUntil is ignored: still stays null unless some attempt succeeds before the
    // timeout.
    waitUntil([&] {
        const QVariantMap before = state();
        // The wallpaper is grabbed only when it is not animating, and the state is read again
        // afterwards. For example, 120 frames before and 120 after means no frame was presented in
        // between, so the grab holds the final picture.
        if (before.isEmpty() || before.value(QStringLiteral("wallpaperAnimating")).toBool())
            return false;
        const QImage grabbed = grabWallpaper();
        const QVariantMap after = state();
        if (after.value(QStringLiteral("wallpaperAnimating")).toBool()
            || after.value(QStringLiteral("wallpaperFrames")) != before.value(QStringLiteral("wallpaperFrames")))
            return false;
        still = grabbed;
        return true;
    }, timeout);
    return still;
}

MeanColor MeanColor::of(const QImage& image)
{
    MeanColor mean;
    if (image.isNull())
        return mean;
    // Converting to RGB32 lets each scan line be read as QRgb values, whatever the source format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double count = 0;
    // Every second row and column is sampled: a 40×80 image gives 20×40 = 800 samples.
    for (int y = 0; y < rgb.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 2) {
            mean.red += qRed(line[x]);
            mean.green += qGreen(line[x]);
            mean.blue += qBlue(line[x]);
            ++count;
        }
    }
    mean.red /= count;
    mean.green /= count;
    mean.blue /= count;
    return mean;
}

MeanColor MeanColor::ofPreset(const char* name)
{
    MeanColor mean;
    const auto colors = PresetManager::shared().lookupPreset(QString::fromLatin1(name))->displayColors();
    for (const auto& color : colors) {
        // Each display colour adds its own share of the average, scaled by 255. For two colours
        // whose red is 1 and 0, the mean red is 127.5 + 0 = 127.5.
        mean.red += 255 * color.red / colors.size();
        mean.green += 255 * color.green / colors.size();
        mean.blue += 255 * color.blue / colors.size();
    }
    return mean;
}

double MeanColor::distanceTo(const MeanColor& other) const
{
    // This is the Euclidean distance in RGB: pure blue to pure red is 255·√2 ≈ 360.6, against the
    // tests' thresholds of 2, 40 and 150.
    return std::hypot(red - other.red, green - other.green, blue - other.blue);
}
