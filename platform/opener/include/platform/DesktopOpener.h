#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// Hands a link to the desktop's opener (xdg-open), which starts the user's handler of its scheme.
// Qt's desktop services reach the same opener only on a desktop platform plug-in; offscreen they
// open nothing, and the home screen must reach the settings application however it is shown.
class DesktopOpener {
public:
    DesktopOpener() = delete;

    // Starts the opener for url and does not wait for it. Returns why it could not be started,
    // empty when it was.
    static QString open(const QUrl& url);
};

} // namespace platform
