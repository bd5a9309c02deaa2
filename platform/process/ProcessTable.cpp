#include "platform/ProcessTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform::ProcessTable {
namespace {

std::optional<pid_t> pidOfName(const std::string& name)
{
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
}

// The whole of a /proc file, or nothing. Read with plain reads: a process that ends between the
// open and the read makes the read fail (ESRCH), which a file stream throws from its buffer.
std::optional<std::string> readProcFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0)
            break;
        text.append(buffer, std::size_t(count));
    }
    ::close(fd);
    return text;
}

// The parent id from /proc/PID/stat; the command name in parentheses may itself hold spaces and
// parentheses, so the fields are read after the last ')'.
std::optional<pid_t> parentOf(pid_t pid)
{
    const std::optional<std::string> stat = readProcFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return std::nullopt;
    const std::string& text = *stat;
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    char state = 0;
    long parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &parent) != 2)
        return std::nullopt;
    return static_cast<pid_t>(parent);
}

// Whether ancestor started pid, directly or through processes it started.
bool descendsFrom(pid_t pid, pid_t ancestor)
{
    for (std::optional<pid_t> parent = parentOf(pid); parent && *parent > 1; parent = parentOf(*parent)) {
        if (*parent == ancestor)
            return true;
    }
    return false;
}

bool inTestSandbox()
{
    const char* sandbox = std::getenv("VIVRA_TEST_SANDBOX");
    return sandbox && *sandbox;
}

} // namespace

std::vector<pid_t> processIds()
{
    std::vector<pid_t> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        if (auto pid = pidOfName(entry.path().filename().string()))
            ids.push_back(*pid);
    }
    if (inTestSandbox()) {
        const pid_t self = getpid();
        std::erase_if(ids, [self](pid_t pid) { return !descendsFrom(pid, self); });
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<std::string> executablePath(pid_t pid)
{
    const std::optional<std::string> cmdline = readProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    if (!cmdline)
        return std::nullopt;
    std::string first = cmdline->substr(0, cmdline->find('\0'));
    if (first.empty())
        return std::nullopt;
    return first;
}

int sendSignal(pid_t pid, int signal)
{
    return ::kill(pid, signal);
}

} // namespace platform::ProcessTable
