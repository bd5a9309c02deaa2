#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// The static wallpaper of each appearance, as the wallpaper service last set it. Kept as PNG
// files in the stand-in's data folder so that a relaunch shows the same images. Main thread only.
class StaticWallpaperStore : public QObject {
    Q_OBJECT
public:
    explicit StaticWallpaperStore(QObject* parent = nullptr);

    // The largest width and height of a wallpaper image.
    static constexpr int kMaxSide = 8192;

    // appearance is "light" or "dark". Returns an empty string on success, else why the images
    // were refused; a refused call changes nothing.
    QString setImage(const QString& appearance, const QByteArray& png);
    // The image a PNG file holds, or why it is refused (an empty string on success): it must start
    // with the PNG signature and header, be at most kMaxSide pixels on each side, and decode as
    // PNG to the size its header gives. Raises Qt's process-wide image allocation limit for the
    // read, so no other thread may read images meanwhile.
    static QString decodeWallpaper(const QByteArray& png, QImage* image);
    // The image of an appearance; null when none was set.
    QImage image(const QString& appearance) const;

    // The video wallpaper is removed before static images are set; the stand-in has none to
    // remove, so it only counts the requests.
    void clearVideo() { ++m_clearVideoCount; }
    int clearVideoCount() const { return m_clearVideoCount; }

signals:
    void changed();

private:
    static QString pathOf(const QString& appearance);

    QImage m_light;
    QImage m_dark;
    int m_clearVideoCount = 0;
};
