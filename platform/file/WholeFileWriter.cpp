#include "platform/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const QString kRandomPart = QStringLiteral("XXXXXX");

// A writer takes milliseconds; a temporary file older than this belongs to none still running.
constexpr qint64 kStaleTemporarySeconds = 60;

// Tries names until one is free: a name taken by another writer (or an old temporary) is simply
// passed over.
constexpr int kMaxTemporaryAttempts = 100;

QString randomLettersAndDigits(qsizetype count)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text(count, Qt::Uninitialized);
    // Not the system's seeded source: a name need only be unlikely to be taken, and tests count on
    // that source's draws.
    for (QChar& c : text)
        c = QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))]);
    return text;
}

// Gives from the name to, unless something holds that name already; 0 or the errno.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a second link fails on a taken name as well.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// The new name is an entry of the folder: until the folder itself reaches the disk, a power cut
// may take the name away although the file's data is there. The name is in place whatever this
// says, so a failure here is not the move's.
void syncFolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString& folder, const QString& pattern, std::optional<mode_t> exactMode)
{
    const qsizetype random = pattern.lastIndexOf(kRandomPart);
    if (random < 0) {
        m_error = EINVAL;
        return;
    }
    // Created with the mode asked for, so the umask (and a default ACL of the folder) applies as to
    // any new file; an exact mode is set afterwards, past the umask.
    const mode_t createMode = exactMode ? S_IRUSR | S_IWUSR : 0666;
    for (int attempt = 0; attempt < kMaxTemporaryAttempts; ++attempt) {
        QString name = pattern;
        name.replace(random, kRandomPart.size(), randomLettersAndDigits(kRandomPart.size()));
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        m_fd.reset(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode));
        if (m_fd.get() < 0) {
            m_error = errno;
            if (m_error == EEXIST)
                continue;
            return;
        }
        m_temporary = path;
        m_error = 0;
        if (exactMode && ::fchmod(m_fd.get(), *exactMode) != 0) {
            m_error = errno;
            m_fd.reset(-1);
        }
        return;
    }
}

WholeFileWriter::~WholeFileWriter()
{
    m_fd.reset(-1);
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

bool WholeFileWriter::write(const QByteArray& data)
{
    if (m_fd.get() < 0) {
        if (m_error == 0)
            m_error = EBADF;
        return false;
    }
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t count = ::write(m_fd.get(), data.constData() + done, std::size_t(data.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            m_error = errno;
            m_fd.reset(-1);
            return false;
        }
        done += count;
    }
    if (::fsync(m_fd.get()) != 0) {
        m_error = errno;
        m_fd.reset(-1);
        return false;
    }
    // A network or quota-checked file system may report a failed write only here.
    if (::close(m_fd.release()) != 0) {
        m_error = errno;
        return false;
    }
    m_written = true;
    return true;
}

bool WholeFileWriter::moveTo(const QString& path, Existing existing)
{
    if (!m_written) {
        if (m_error == 0)
            m_error = EBADF;
        return false;
    }
    const QByteArray target = QFile::encodeName(path);
    if (existing == Existing::replace)
        m_error = ::rename(m_temporary.constData(), target.constData()) == 0 ? 0 : errno;
    else
        m_error = renameNoReplace(m_temporary, target);
    if (m_error != 0)
        return false;
    syncFolderOf(target);
    m_temporary.clear();
    m_written = false;
    return true;
}

void WholeFileWriter::removeStaleTemporaries(const QString& folder, const QString& pattern)
{
    QString expression = QRegularExpression::escape(pattern);
    expression.replace(QStringLiteral("\\*"), QStringLiteral(".+"));
    const qsizetype random = expression.lastIndexOf(kRandomPart);
    if (random >= 0)
        expression.replace(random, kRandomPart.size(), QStringLiteral("[A-Za-z0-9]{%1}").arg(kRandomPart.size()));
    const QRegularExpression temporaryName(QRegularExpression::anchoredPattern(expression),
                                           QRegularExpression::DotMatchesEverythingOption);

    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    const qint64 now = ::time(nullptr);
    for (const QString& name : names) {
        if (!temporaryName.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat entry{};
        if (::lstat(path.constData(), &entry) != 0 || !S_ISREG(entry.st_mode))
            continue;
        if (now - qint64(entry.st_mtime) > kStaleTemporarySeconds)
            ::unlink(path.constData());
    }
}

} // namespace platform
