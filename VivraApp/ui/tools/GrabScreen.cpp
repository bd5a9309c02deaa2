// `vivra-grab-screen OUT.png [X Y W H]`: saves the X screen (or a part of it) as a PNG. The README
// screenshots are made with it under Xvfb, where no other screenshot tool is installed.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 1 && arguments.size() != 5) {
        std::fprintf(stderr, "Usage: vivra-grab-screen OUT.png [X Y W H]\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "No screen.\n");
        return 1;
    }
    QPixmap shot = arguments.size() == 5
                       ? screen->grabWindow(0, arguments[1].toInt(), arguments[2].toInt(), arguments[3].toInt(), arguments[4].toInt())
                       : screen->grabWindow(0);
    if (shot.isNull() || !shot.save(arguments[0], "PNG")) {
        std::fprintf(stderr, "Could not grab or save the screen.\n");
        return 1;
    }
    return 0;
}
