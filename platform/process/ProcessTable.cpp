#include "platform/ProcessTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The parent id from /proc/PID/stat; the command name in parentheses may itself hold spaces and
// parentheses, so the fields are read after the last ')'.
std::optional<pid_t> parentOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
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
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    if (!cmdline)
        return std::nullopt;
    std::string first;
    if (!std::getline(cmdline, first, '\0') || first.empty())
        return std::nullopt;
    return first;
}

int sendSignal(pid_t pid, int signal)
{
    return ::kill(pid, signal);
}

} // namespace platform::ProcessTable
