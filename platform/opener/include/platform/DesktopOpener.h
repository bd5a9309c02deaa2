#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace platform {

// Hands links to the desktop's opener (xdg-open), which starts the user's handler of their scheme.
// Qt's desktop services reach the same opener only on a desktop platform plug-in (offscreen they
// open nothing), and say only that the opener started, not whether a handler took the link.
// Main thread only.
class DesktopOpener : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kOpenerProgram = "xdg-open";

    // How long an opener that is stopped is given to end before it is killed.
    static constexpr std::chrono::milliseconds kStopGrace = std::chrono::seconds(1);

    explicit DesktopOpener(QObject* parent = nullptr);
    // Stops every opener still running.
    ~DesktopOpener() override;

    // Runs the opener on link and calls done once it has ended: with an empty text when it opened
    // the link, else with the reason.
    void open(const QUrl& link, std::function<void(const QString& failure)> done);

    // Ends every opener still running, with whatever it started that stayed in its process group
    // (a handler it waits for; not one that left for a session of its own), and calls their done
    // no more. Waits for them to end, kStopGrace at most before killing them.
    void stop();

    // Starts the opener for url and does not wait for it, so that it may outlive this process.
    // Returns why it could not be started, empty when it was.
    static QString startDetached(const QUrl& url);
};

} // namespace platform
