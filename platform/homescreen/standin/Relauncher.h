#pragma once

#include <QString>

#include <string>
#include <vector>

// Restarts the stand-in in place: the same executable with the same arguments, the same process
// id. The target URL travels in the environment and is taken once by the new process.
class Relauncher {
public:
    // Keeps the arguments exactly as the process received them, before Qt takes its own.
    explicit Relauncher(int argc, char** argv);

    // Re-executes; returns only when that failed, with the reason.
    QString relaunch(const QString& targetUrl) const;

    // The URL a relaunch asked to open, removed from the environment so that it opens once.
    static QString takeTargetUrl();

private:
    std::vector<std::string> m_arguments;
};
