/*
 * Runs a function in a forked child that has its own mount namespace, with a size-limited tmpfs
 * mounted over a folder. The function therefore sees a small, private filesystem, and fill can
 * make that filesystem full. If a step fails, the child writes the reason to a pipe and exits with
 * 125. The parent reads the pipe until the child closes it and then reaps the child. An exit of
 * 125 with a reason means no mount was made; otherwise the body's exit code is returned with
 * mounted set.
 */
#include "platform/testing/PrivateTmpfs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::testing {

namespace {

// The child's exit code when it could not make the namespace or the mount.
constexpr int kCannotMount = 125;

// Gives true only when the whole text went out in one write, as files under /proc/self such as
// uid_map expect.
bool writeText(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// As root a mount namespace of its own; otherwise one inside a user namespace of its own, where
// this user is root. Then the mount, private so it never reaches the parent's namespace.
[[noreturn]] void runChild(const QByteArray& folder, qint64 sizeBytes, const std::function<int()>& body, int reportFd)
{
    const auto cannot = [reportFd](const char* step) {
        const std::string why = std::string(step) + ": " + std::strerror(errno);
        [[maybe_unused]] const ssize_t ignored = ::write(reportFd, why.data(), why.size());
        ::_exit(kCannotMount);
    };
    // A plain mount namespace needs privilege. When that fails, a new user namespace makes this
    // user root inside it. The ids are read first, because they are unmapped right after the user
    // namespace is made.
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            cannot("unshare");
        // setgroups must be denied before an unprivileged process may write gid_map. Each map puts
        // this user's id at 0 for one id, as in "0 1000 1".
        if (!writeText("/proc/self/setgroups", "deny") || !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            cannot("user namespace map");
    }
    // Marks every mount in the new namespace private, recursively, so the tmpfs mount is never
    // propagated to the parent's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        cannot("make the mounts private");
    // For 1048576 bytes this gives "size=1048576,mode=0755".
    const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0755";
    if (::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        cannot("mount tmpfs");
    ::close(reportFd);
    std::fflush(nullptr);
    const int code = body();
    // _exit skips stdio flushing, so the body's buffered output is written out here.
    std::fflush(nullptr);
    ::_exit(code);
}

} // namespace

PrivateTmpfs::Result PrivateTmpfs::run(const QString& folder, qint64 sizeBytes, const std::function<int()>& body)
{
    Result result;
    // The mount point is made in the parent before the fork. The result is not checked, so a
    // missing folder shows up as a mount failure reported by the child.
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        result.why = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        runChild(path, sizeBytes, body, report[1]);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        result.why = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    QByteArray why;
    char buffer[256];
    // Reads until end of file, which comes once the child closes its end after mounting or on
    // _exit. EINTR retries; any other error stops reading.
    for (ssize_t count; (count = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        why.append(buffer, count);
    }
    ::close(report[0]);
    int status = 0;
    // Retries on EINTR so that a signal neither leaves the child unreaped nor leaves status unset.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe is closed before the body runs. A body that itself returns 125 therefore writes no
    // reason and is still reported as mounted, with exit code 125.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount && !why.isEmpty()) {
        result.why = QString::fromLocal8Bit(why);
        return result;
    }
    result.mounted = true;
    // A child ended by a signal gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool PrivateTmpfs::fill(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string block(4096, 'x');
    // Whole blocks go in until one no longer fits or a write fails.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The rest of the last page, a byte at a time.
    while (::write(fd, "x", 1) == 1) {
    }
    // Gives true only when the last write failed for lack of space, meaning the filesystem is
    // full. Any other error gives false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace platform::testing
