#include "DetachedStart.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The write end of the pipe the parent reads; -1 outside a detached child.
int s_readyFd = -1;

} // namespace

namespace DetachedStart {

std::optional<int> detach()
{
    int fds[2];
    // Close-on-exec: a program the child starts must not keep the parent waiting.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        s_readyFd = fds[1];
        return std::nullopt;
    }

    ::close(fds[1]);
    unsigned char status = 0;
    ssize_t got = 0;
    do {
        got = ::read(fds[0], &status, 1);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    if (got == 1)
        return int(status);
    // The child ended before it took the link; its own output said why.
    int waited = 0;
    while (::waitpid(child, &waited, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(waited))
        return WEXITSTATUS(waited);
    std::fprintf(stderr, "vivra: ended by signal %d before it took the link\n", WIFSIGNALED(waited) ? WTERMSIG(waited) : 0);
    return 1;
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
