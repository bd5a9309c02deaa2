#pragma once

#include <QDBusMessage>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <memory>

// Runs the home-screen stand-in as a second process on the test's private bus and drives it
// through its control interface.
class HomeScreenClient {
public:
    // The stand-in with the build's plug-in folder unless the arguments name another; isolated
    // from the desktop and in the light appearance unless told otherwise, or unless the arguments
    // hold "--follow-desktop" (taken out here). Following the desktop, its system bus is the
    // test's private bus too.
    explicit HomeScreenClient(QStringList arguments = {});
    ~HomeScreenClient();

    // Shows the window on an X display (":N") instead of offscreen. Before start().
    void showOn(const QString& display);
    // Starts the process and waits until its services answer.
    bool start();
    qint64 processId() const { return m_process.processId(); }
    QString standardError();

    QVariantMap state();
    // A failed call gives the error name; an empty string on success.
    QString call(const char* interface, const char* method, const QVariantList& arguments = {});
    QString setLocked(bool locked);
    QString setState(const char* name, bool on);
    // The whole screen, and the wallpaper of the screen in front.
    QImage grab();
    QImage grabWallpaper();

    // The wallpaper of the screen in front as the stand-in reports it: whether its picture may
    // still change, and the frames it presented (0 where none, or on a failed call).
    bool wallpaperAnimating();
    qulonglong wallpaperFrames();
    // Waits until the wallpaper in front stands still and grabs it; null when it still animates at
    // the timeout. The grab lies between two reports of the same frame count, so it is the last frame.
    QImage stillWallpaper(std::chrono::milliseconds timeout);

private:
    QDBusMessage callMessage(const char* interface, const char* method, const QVariantList& arguments);

    QStringList m_arguments;
    QProcess m_process;
    QByteArray m_stderr;
};

// The mean colour of an image, 0 to 255 per channel.
struct MeanColor {
    double red = 0;
    double green = 0;
    double blue = 0;

    static MeanColor of(const QImage& image);
    static MeanColor ofPreset(const char* name);
    double distanceTo(const MeanColor& other) const;
};
