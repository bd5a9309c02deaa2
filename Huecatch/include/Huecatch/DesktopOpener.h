#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace Huecatch {

// Opens links through the desktop's opener program and learns how that went: the program's exit
// status says whether a handler took the link, where QDesktopServices only says the program
// started. Main thread only.
class DesktopOpener : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kOpenerProgram = "xdg-open";

    explicit DesktopOpener(QObject* parent = nullptr);

    // Runs the opener on link and calls done once it has ended, on the main thread: with an empty
    // text when it opened the link, else with the reason.
    void open(const QUrl& link, std::function<void(const QString& failure)> done);
};

} // namespace Huecatch
