/*
 * Restarts the process in place by exec'ing the start-up program path with the saved arguments.
 * The target URL goes into an inherited memfd, and only its descriptor number goes into an
 * environment variable; the window's resumption state goes into a second variable as short text.
 * The constructor resolves argv[0] to an absolute path before anything can change the working
 * directory, and programPath checks that this path still names the running image. relaunch calls
 * handOver, sets the resumption variable and execs; if exec fails, it withdraws both so nothing is
 * left behind. In the new image, takeTargetUrl and takeResumption each read and clear their
 * variable once, and takeTargetUrl checks the URL again with refusalOf.
 */
#include "Relauncher.h"

#include <QByteArrayList>
#include <QFile>
#include <QUrl>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The variable holds only the decimal descriptor number, so the URL's length is bounded by
// kMaxTargetLength rather than by environment size limits.
constexpr const char* kTargetDescriptorVariable = "HOMESCREEN_RELAUNCH_TARGET_FD";
constexpr const char* kResumptionVariable = "HOMESCREEN_RELAUNCH_WINDOW";
// The name the kernel shows for the anonymous file; checked on taking, so that a descriptor number
// inherited from elsewhere is never read as a target.
constexpr const char* kTargetFileName = "homescreen-relaunch-target";

// Returns the named descriptor only when /proc shows that it is a memfd of kTargetFileName, and -1
// otherwise. The kernel adds " (deleted)" after a memfd's name, so only the prefix is compared. An
// unset variable, a negative number, or a descriptor open on a socket or an ordinary file all give
// -1.
int handedOverDescriptor()
{
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue(kTargetDescriptorVariable, &ok);
    if (!ok || fd < 0)
        return -1;
    char link[256] = {};
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    // One byte is left spare so the zeroed buffer stays terminated. A result of 0 or -1, as for a
    // closed descriptor, means refusal.
    const ssize_t length = ::readlink(proc.constData(), link, sizeof link - 1);
    if (length <= 0 || !QByteArray(link, length).startsWith(QByteArray("/memfd:") + kTargetFileName))
        return -1;
    return fd;
}

} // namespace

Relauncher::Relauncher(int argc, char** argv)
    : m_arguments(argv, argv + argc)
{
    // Without a usable argv[0], m_startedAs stays empty and programPath falls back to the running
    // image.
    if (argc < 1 || !argv[0] || !*argv[0])
        return;
    const std::string name = argv[0];
    std::error_code error;
    // A name containing a slash is run relative to the current folder, so it is resolved now; for
    // example "./bin/homescreen" started in /opt becomes /opt/bin/homescreen.
    if (name.find('/') != std::string::npos) {
        m_startedAs = std::filesystem::absolute(name, error).lexically_normal().string();
        return;
    }
    // Started through PATH: the first match is what the shell ran.
    const char* path = std::getenv("PATH");
    if (!path)
        return;
    const std::string_view folders = path;
    // Walks the PATH entries, where an empty entry stands for the current folder; "/usr/bin::/bin"
    // tries /usr/bin/NAME, ./NAME, then /bin/NAME.
    for (std::size_t start = 0;;) {
        const std::size_t end = folders.find(':', start);
        const std::string folder(folders.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        // The first executable match wins, as in the shell's search. When no entry matches,
        // m_startedAs stays empty.
        if (::access(candidate.c_str(), X_OK) == 0) {
            m_startedAs = std::filesystem::absolute(candidate, error).lexically_normal().string();
            return;
        }
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

std::string Relauncher::programPath() const
{
    constexpr const char* kRunningImage = "/proc/self/exe";
    struct stat started{};
    struct stat running{};
    // stat follows links, so this compares the files themselves by device and inode. A file
    // rebuilt at the same path gets another inode and is not taken.
    if (!m_startedAs.empty() && ::stat(m_startedAs.c_str(), &started) == 0 && ::stat(kRunningImage, &running) == 0
        && started.st_dev == running.st_dev && started.st_ino == running.st_ino)
        return m_startedAs;
    // Replaced or gone since the start: the running image, even if the process is then named "exe".
    return kRunningImage;
}

QString Relauncher::relaunch(const QString& targetUrl) const
{
    // On failure, errno still holds the error from memfd_create or write, because handOver
    // restores it after close.
    if (!handOver(targetUrl))
        return QStringLiteral("the target could not be handed over: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    std::vector<char*> argv;
    for (const std::string& argument : m_arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string program = programPath();
    // The callback is asked only now, so the new process resumes the window's current position and
    // appearance.
    if (m_resumption)
        qputenv(kResumptionVariable, encoded(m_resumption()));
    // The memfd was created without MFD_CLOEXEC, so it stays open in the new image under the same
    // number.
    execv(program.c_str(), argv.data());
    // errno is saved first because the close and unsetenv calls in withdraw may overwrite it.
    const int error = errno;
    withdraw();
    qunsetenv(kResumptionVariable);
    return QString::fromLocal8Bit(std::strerror(error));
}

bool Relauncher::handOver(const QString& targetUrl)
{
    // A target left by an earlier handOver in this process is dropped first, so an empty target
    // leaves no variable at all.
    withdraw();
    if (targetUrl.isEmpty())
        return true;
    // Not closed on exec: the new image reads it.
    const int fd = ::memfd_create(kTargetFileName, 0);
    if (fd < 0)
        return false;
    const QByteArray utf8 = targetUrl.toUtf8();
    qsizetype written = 0;
    // Short writes are resumed and EINTR is retried. A count of 0 is treated as failure so the
    // loop cannot spin.
    while (written < utf8.size()) {
        const ssize_t count = ::write(fd, utf8.constData() + written, std::size_t(utf8.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        written += count;
    }
    // The variable is set only once every byte is written, so a failed handOver leaves nothing
    // behind.
    qputenv(kTargetDescriptorVariable, QByteArray::number(fd));
    return true;
}

void Relauncher::withdraw()
{
    const int fd = handedOverDescriptor();
    if (fd >= 0)
        ::close(fd);
    // Unset even when no verified descriptor was found; a number that names some other file is
    // left open.
    qunsetenv(kTargetDescriptorVariable);
}

QString Relauncher::takeTargetUrl()
{
    const int fd = handedOverDescriptor();
    // Cleared before reading, so a second call in the same image returns empty.
    qunsetenv(kTargetDescriptorVariable);
    if (fd < 0)
        return {};
    QByteArray utf8;
    struct stat info{};
    // A target over the limit was refused before it was written; more than its UTF-8 size is not read.
    const qint64 limit = kMaxTargetLength * 3;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limit) {
        utf8.resize(qsizetype(info.st_size));
        qsizetype filled = 0;
        while (filled < utf8.size()) {
            // pread with an explicit offset reads from the start no matter where the shared file
            // position is; the writer left it at the end.
            const ssize_t count = ::pread(fd, utf8.data() + filled, std::size_t(utf8.size() - filled), filled);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            filled += count;
        }
        // A file that reads short yields only what was read, and refusalOf then judges that text.
        utf8.truncate(filled);
    }
    ::close(fd);
    const QString target = QString::fromUtf8(utf8);
    // Checked again: the new image trusts nothing it did not check itself.
    return refusalOf(target).isEmpty() ? target : QString();
}

Relauncher::Resumption Relauncher::takeResumption()
{
    const QByteArray text = qgetenv(kResumptionVariable);
    // An absent variable gives empty text, which decoded turns into an empty Resumption.
    qunsetenv(kResumptionVariable);
    return decoded(text);
}

// As "at=X,Y appearance=NAME", each part present when known.
QByteArray Relauncher::encoded(const Resumption& resumption)
{
    // For example, a frame at (100, -20) in dark gives "at=100,-20 appearance=dark"; with nothing
    // known the result is empty.
    QByteArrayList parts;
    if (resumption.frameTopLeft)
        parts << "at=" + QByteArray::number(resumption.frameTopLeft->x()) + ',' + QByteArray::number(resumption.frameTopLeft->y());
    if (resumption.appearance) {
        using platform::Appearance;
        const Appearance appearance = *resumption.appearance;
        parts << QByteArray("appearance=")
                + (appearance == Appearance::dark ? "dark" : appearance == Appearance::light ? "light" : "unspecified");
    }
    return parts.join(' ');
}

// All or nothing: any unknown or malformed part returns an empty Resumption rather than a partial
// one. A doubled space makes an empty part, which is also refused.
Relauncher::Resumption Relauncher::decoded(const QByteArray& text)
{
    Resumption resumption;
    // Coordinates of any screen, far from the integer limits.
    constexpr int kFarthest = 1 << 20;
    for (const QByteArray& part : text.split(' ')) {
        if (part.startsWith("at=")) {
            const QByteArrayList xy = part.mid(3).split(',');
            bool xOk = false, yOk = false;
            // value() gives an empty array for a missing index, so "at=5" fails on y; the size
            // check also refuses "at=1,2,3".
            const int x = xy.value(0).toInt(&xOk), y = xy.value(1).toInt(&yOk);
            if (xy.size() != 2 || !xOk || !yOk || std::abs(x) > kFarthest || std::abs(y) > kFarthest)
                return {};
            resumption.frameTopLeft = QPoint(x, y);
        } else if (part == "appearance=dark") {
            resumption.appearance = platform::Appearance::dark;
        } else if (part == "appearance=light") {
            resumption.appearance = platform::Appearance::light;
        } else if (part == "appearance=unspecified") {
            resumption.appearance = platform::Appearance::unspecified;
        } else {
            return {};
        }
    }
    return resumption;
}

QString Relauncher::refusalOf(const QString& targetUrl)
{
    // Length is checked first, so an oversized string is not scanned character by character.
    if (targetUrl.size() > kMaxTargetLength)
        return QStringLiteral("is longer than %1 characters").arg(kMaxTargetLength);
    for (QChar c : targetUrl) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("holds a control character");
    }
    // An empty target is taken and means that no URL is to be opened.
    if (targetUrl.isEmpty())
        return {};
    const QUrl url(targetUrl, QUrl::StrictMode);
    // Without a scheme the text is refused, so a bare path such as /tmp/a is not accepted.
    if (!url.isValid() || url.scheme().isEmpty())
        return QStringLiteral("is not an absolute URL");
    return {};
}
