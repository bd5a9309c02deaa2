#include "DetachedStart.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The write end of the pipe the parent reads; -1 outside a detached child.
int s_readyFd = -1;

// What a terminal or an opener sends the caller's whole process group: a closed terminal, Ctrl+C,
// Ctrl+\, an opener that gives up.
constexpr int kCallerSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Test seam: VIVRA_TEST_START_TIMEOUT_MS, the parent's wait in milliseconds.
constexpr const char* kTimeoutVariable = "VIVRA_TEST_START_TIMEOUT_MS";

std::chrono::milliseconds startTimeout()
{
    if (const char* value = std::getenv(kTimeoutVariable)) {
        if (const long milliseconds = std::strtol(value, nullptr, 10); milliseconds > 0)
            return std::chrono::milliseconds(milliseconds);
    }
    return DetachedStart::kStartTimeout;
}

// The threads of this process; 0 when that cannot be read.
int threadCount()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks))
        count += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(tasks);
    return count;
}

sigset_t callerSignals()
{
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kCallerSignals)
        ::sigaddset(&set, signal);
    return set;
}

// In the child, now in a session of its own: a caller's signal that reached it before it left
// the caller's process group is dropped (setting a signal ignored discards it while pending), and
// each is handled as the caller had it handled.
void dropCallerSignals(const sigset_t& previousMask)
{
    for (const int signal : kCallerSignals) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction previous = {};
        ::sigaction(signal, &ignore, &previous);
        ::sigaction(signal, &previous, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    // Its streams and the parent's pipe may lose their reader at any time (the caller ended, an
    // opener that returned at once): a write there fails instead of ending the process.
    ::signal(SIGPIPE, SIG_IGN);
}

// The child's exit status once it ended before it said anything; its own output said why.
int statusOfEnded(pid_t child)
{
    int waited = 0;
    while (::waitpid(child, &waited, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(waited))
        return WEXITSTATUS(waited);
    std::fprintf(stderr, "vivra: ended by signal %d before it took the link\n", WIFSIGNALED(waited) ? WTERMSIG(waited) : 0);
    return 1;
}

// The status the child passes, or the child's end, or the end of the wait.
int awaitChild(int readFd, pid_t child)
{
    const auto timeout = startTimeout();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready = {readFd, POLLIN, 0};
        const int polled = left.count() > 0 ? ::poll(&ready, 1, int(left.count())) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0) {
            // Stuck (short of memory, as a rule): a window that will not take the link would only
            // hold the application's name with nobody answering.
            ::kill(child, SIGKILL);
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
            std::fprintf(stderr, "vivra: the new window had not taken the link after %lld s; it was ended\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
            return 1;
        }
        unsigned char status = 0;
        ssize_t got = 0;
        do {
            got = ::read(readFd, &status, 1);
        } while (got < 0 && errno == EINTR);
        if (got == 1)
            return int(status);
        return statusOfEnded(child);
    }
}

} // namespace

namespace DetachedStart {

std::optional<int> detach()
{
    // Forked amid threads, the child would have only this one, with the others' locks held.
    if (const int threads = threadCount(); threads != 1) {
        std::fprintf(stderr, "vivra: %d threads run already; it stays in its caller's session\n", threads);
        return std::nullopt;
    }
    int fds[2];
    // Close-on-exec: a program the child starts must not keep the parent waiting.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    // Held back across the fork: one sent to the caller's group before the child has a session of
    // its own is not the child's.
    const sigset_t callers = callerSignals();
    sigset_t previousMask;
    ::sigprocmask(SIG_BLOCK, &callers, &previousMask);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        dropCallerSignals(previousMask);
        s_readyFd = fds[1];
        return std::nullopt;
    }
    ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    const int status = awaitChild(fds[0], child);
    ::close(fds[0]);
    return status;
}

void ready(int status)
{
    if (s_readyFd < 0)
        return;
    const unsigned char byte = static_cast<unsigned char>(status);
    while (::write(s_readyFd, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(s_readyFd);
    s_readyFd = -1;
    std::fflush(stdout);
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return;
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(null, stream);
    ::close(null);
}

} // namespace DetachedStart
