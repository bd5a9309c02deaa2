#pragma once

#include <QPointer>
#include <QWidget>

// Shows the one wallpaper view in a second place, while the host shows two screens at once (the
// lock screen sliding over the home screen) and the wallpaper belongs behind both. It paints the
// source as it stands and repaints whenever one of the source's widgets paints a new frame. The
// source renders once; the mirror only copies what it drew. Main thread only.
class WallpaperMirror : public QWidget {
    Q_OBJECT
public:
    // source is borrowed; the mirror shows nothing once it is gone.
    WallpaperMirror(QWidget* source, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_source;
    bool m_copying = false; // our own render of the source paints it too
};
