#pragma once

#include "platform/HostPluginRegistry.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Restarts the stand-in in place: the same executable under the same program path, with the same
// arguments, the same process id, and the window where the user had it in the appearance in
// effect (see Resumption). The target URL travels in an anonymous file that the new process
// inherits (the environment only names its descriptor), so its length meets no limit of the
// environment, and it is taken once by the new process.
class Relauncher {
public:
    // The longest target a relaunch takes, in UTF-16 code units.
    static constexpr qsizetype kMaxTargetLength = 256 * 1024;

    // What the window carries over a relaunch: where its frame's top-left corner was and the
    // appearance in effect, which wins over the arguments' (it may have been chosen in the window).
    struct Resumption {
        std::optional<QPoint> frameTopLeft;
        std::optional<platform::Appearance> appearance;
        bool operator==(const Resumption&) const = default;
    };

    // Keeps the arguments exactly as the process received them, before Qt takes its own.
    explicit Relauncher(int argc, char** argv);

    // Asked at each relaunch for what the new process resumes.
    void setResumption(std::function<Resumption()> now) { m_resumption = std::move(now); }

    // Re-executes; returns only when that failed, with the reason. The target must have passed
    // refusalOf.
    QString relaunch(const QString& targetUrl) const;

    // Leaves the target for the process image that the next exec starts (and takeTargetUrl
    // reads); an empty target leaves nothing. Returns false, with nothing left, when that failed.
    static bool handOver(const QString& targetUrl);
    // Drops what handOver left, after a failed exec.
    static void withdraw();
    // The URL a relaunch asked to open, once: what handOver left for this process image.
    static QString takeTargetUrl();

    // What the relaunch that started this process image left, once; nothing at a first start.
    static Resumption takeResumption();
    // The text form that travels in the environment, and back; a text that is not one gives
    // nothing.
    static QByteArray encoded(const Resumption& resumption);
    static Resumption decoded(const QByteArray& text);

    // Why a relaunch target is refused, as a phrase that follows "the target URL": empty when it
    // is taken. Refused are targets over kMaxTargetLength, with control characters (NUL among
    // them), or that are not an absolute URL.
    static QString refusalOf(const QString& targetUrl);

    // The file the next exec starts: the path this process was started under while it still names
    // the running image (so the process keeps its name and path, and the CarPlay screen its link),
    // else the running image itself.
    std::string programPath() const;

private:
    std::vector<std::string> m_arguments;
    std::function<Resumption()> m_resumption;
    // argv[0] made absolute (or found on PATH) at start, before anything changes the folder.
    std::string m_startedAs;
};
