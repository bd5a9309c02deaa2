#include "Relauncher.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char* kTargetUrlVariable = "HOMESCREEN_RELAUNCH_TARGET_URL";

} // namespace

Relauncher::Relauncher(int argc, char** argv)
    : m_arguments(argv, argv + argc)
{
}

QString Relauncher::relaunch(const QString& targetUrl) const
{
    if (targetUrl.isEmpty())
        qunsetenv(kTargetUrlVariable);
    else
        qputenv(kTargetUrlVariable, targetUrl.toUtf8());
    std::vector<char*> argv;
    for (const std::string& argument : m_arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The running image, not argv[0]: a relative or PATH-found argv[0] may name another file by now.
    execv("/proc/self/exe", argv.data());
    const int error = errno;
    qunsetenv(kTargetUrlVariable);
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Relauncher::takeTargetUrl()
{
    const QString url = qEnvironmentVariable(kTargetUrlVariable);
    qunsetenv(kTargetUrlVariable);
    return url;
}
