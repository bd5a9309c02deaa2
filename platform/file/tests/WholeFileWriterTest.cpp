/*
 * Tests WholeFileWriter end to end in the sandbox folder. It covers how moveTo treats a name that
 * is free, taken or a symbolic link, a refused name followed by a free one, and writers that never
 * get a name. It also checks the permissions a new file gets under several umasks, and which
 * entries removeStaleTemporaries deletes. The temporaries all start with a dot and the names they
 * take do not, so hiddenEntries being empty is how the tests see that nothing was left behind.
 */
#include "platform/WholeFileWriter.h"

#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <optional>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using platform::WholeFileWriter;

namespace {

QString folder()
{
    return platform::testing::sandboxPath();
}

QString pathIn(const QString& name)
{
    return folder() + "/" + name;
}

void put(const QString& name, const QByteArray& content)
{
    QFile file(pathIn(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened gives a marker string. A missing file then fails a content
// comparison instead of matching an empty expectation.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList hiddenEntries()
{
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression("^\\."));
}

mode_t modeOf(const QString& path)
{
    struct stat entry{};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &entry), 0);
    // Keeps the permission bits and the setuid, setgid and sticky bits, and drops the file type.
    return entry.st_mode & 07777;
}

// Sets the process's umask for one scope.
class ScopedUmask {
public:
    // umask returns the mask it replaces, which the destructor puts back. The mask belongs to the
    // process, so it applies to every thread while it is set.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

TEST(WholeFileWriter, ReplacesOrKeepsWhatHoldsTheName)
{
    put("taken", "old");
    // The link is made before its target exists. Once put creates elsewhere, writing through the
    // link would change that file, which the closing checks would catch.
    ASSERT_TRUE(QFile::link(pathIn("elsewhere"), pathIn("link")));
    put("elsewhere", "target of the link");

    const struct {
        const char* name;
        WholeFileWriter::Existing existing;
        bool moved;
        int error;
        QByteArray contentAfter;
    } cases[] = {
        {"free", WholeFileWriter::Existing::keep, true, 0, "new"},
        {"taken", WholeFileWriter::Existing::keep, false, EEXIST, "old"},
        {"taken", WholeFileWriter::Existing::replace, true, 0, "new"},
        {"link", WholeFileWriter::Existing::replace, true, 0, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The writer lives in an inner scope so that its destructor has run before the checks.
            // In the refused case, that destructor is what removes the temporary.
            WholeFileWriter file(folder(), ".test-XXXXXX.txt");
            ASSERT_EQ(file.error(), 0);
            ASSERT_TRUE(file.write("new"));
            EXPECT_EQ(file.moveTo(pathIn(c.name), c.existing), c.moved);
            EXPECT_EQ(file.error(), c.error);
        }
        EXPECT_EQ(contentOf(pathIn(c.name)), c.contentAfter);
        EXPECT_EQ(hiddenEntries(), QStringList()) << "the temporary file is gone either way";
    }
    // rename replaces the link entry itself, so the name now holds a regular file and the link's
    // old target keeps its content.
    EXPECT_FALSE(QFileInfo(pathIn("link")).isSymLink()) << "the link itself is replaced";
    EXPECT_EQ(contentOf(pathIn("elsewhere")), "target of the link");
}

// A refused name can be followed by a free one: the temporary file waits for it.
TEST(WholeFileWriter, ATakenNameLeavesTheFileForTheNextName)
{
    put("a", "first");
    WholeFileWriter file(folder(), ".test-XXXXXX");
    ASSERT_TRUE(file.write("second"));
    // The refused move leaves m_written set and the temporary in place, so the next moveTo still
    // has a whole file to name.
    EXPECT_FALSE(file.moveTo(pathIn("a"), WholeFileWriter::Existing::keep));
    EXPECT_TRUE(file.moveTo(pathIn("b"), WholeFileWriter::Existing::keep));
    EXPECT_EQ(contentOf(pathIn("a")), "first");
    EXPECT_EQ(contentOf(pathIn("b")), "second");
    EXPECT_EQ(hiddenEntries(), QStringList());
}

TEST(WholeFileWriter, AFileNeverWrittenWholeTakesNoNameAndLeavesNothing)
{
    {
        WholeFileWriter unwritten(folder(), ".test-XXXXXX");
        EXPECT_EQ(hiddenEntries().size(), 1) << "the temporary file is hidden";
        // m_written is still false and no error came before, so moveTo records EBADF.
        EXPECT_FALSE(unwritten.moveTo(pathIn("never"), WholeFileWriter::Existing::replace));
        EXPECT_NE(unwritten.error(), 0);
    }
    EXPECT_FALSE(QFile::exists(pathIn("never")));
    EXPECT_EQ(hiddenEntries(), QStringList());

    WholeFileWriter nowhere(pathIn("no-such-folder"), ".test-XXXXXX");
    // The constructor's open fails with ENOENT, which is not EEXIST, so it stops at once. write
    // then keeps that error instead of replacing it with EBADF.
    EXPECT_EQ(nowhere.error(), ENOENT);
    EXPECT_FALSE(nowhere.write("data"));
    EXPECT_EQ(nowhere.error(), ENOENT);

    WholeFileWriter noRandomPart(folder(), ".test");
    // Without the random part the constructor fails before creating anything, so there is no
    // temporary to clean up.
    EXPECT_EQ(noRandomPart.error(), EINVAL);
    EXPECT_FALSE(noRandomPart.write("data"));
    EXPECT_EQ(hiddenEntries(), QStringList());
}

// A new file gets what the umask leaves of 0666, as any program's new file does; an exact mode
// is kept whatever the umask.
TEST(WholeFileWriter, AFileGetsTheUmasksModeOrTheExactOneAskedFor)
{
    // Without exactMode the file is created as 0666 and the umask takes bits away: 022 gives 0644,
    // 077 gives 0600 and 002 gives 0664. With exactMode the file is created 0600, then fchmod sets
    // the asked mode, which the umask does not affect.
    const struct {
        mode_t umask;
        std::optional<mode_t> exactMode;
        mode_t mode;
    } cases[] = {
        {022, std::nullopt, 0644},
        {077, std::nullopt, 0600},
        {002, std::nullopt, 0664},
        {077, 0644, 0644},
        {022, 0600, 0600},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << c.umask);
        // Each case gets its own name, so Existing::keep never meets a name an earlier case took.
        const QString path = pathIn(QString::number(index++));
        {
            const ScopedUmask mask(c.umask);
            WholeFileWriter file(folder(), ".test-XXXXXX", c.exactMode);
            ASSERT_TRUE(file.write("x"));
            ASSERT_TRUE(file.moveTo(path, WholeFileWriter::Existing::keep));
        }
        EXPECT_EQ(modeOf(path), c.mode) << std::oct << modeOf(path);
    }
}

// What a writer killed on the way leaves is removed once it is too old to be a writer still
// running; nothing else is touched.
TEST(WholeFileWriter, TheSweepRemovesOnlyOldTemporariesOfThePattern)
{
    struct Entry { const char* name; qint64 ageSeconds; bool removed; };
    // The pattern becomes an anchored expression: a dot, one or more characters, ".plist.", then
    // exactly six letters or digits. Only matching regular files whose modification time is more
    // than 60 seconds old are removed, so an age of 120 goes and an age of 5 stays.
    const Entry entries[] = {
        {".a.plist.Ab3dE9", 120, true},
        {".glowmesh-1a2b.plist.zzzzzz", 3600, true},
        {".b.plist.Q1w2E3", 5, false},     // may be a writer running now
        {".notes.plist.txt", 3600, false}, // the random part is not six letters or digits
        {".c.plist.abc", 3600, false},
        {".plist.Ab3dE9", 3600, false},    // "*" stands for at least one character
        {"d.plist.Ab3dE9", 3600, false},   // not hidden
        {".e.plist.Ab3dE9x", 3600, false},
    };
    const qint64 now = ::time(nullptr);
    for (const Entry& entry : entries) {
        put(entry.name, "left");
        const QByteArray path = QFile::encodeName(pathIn(entry.name));
        // Sets both access and modification times back by the age. The sweep compares only
        // st_mtime with the current time.
        const struct timeval times[2] = {{time_t(now - entry.ageSeconds), 0}, {time_t(now - entry.ageSeconds), 0}};
        ASSERT_EQ(::utimes(path.constData(), times), 0);
    }
    // An old folder under a temporary's name is not a file a writer left.
    ASSERT_TRUE(QDir(folder()).mkdir(".f.plist.Ab3dE9"));
    // The folder gets an old time as well, so only its kind can keep it from being removed.
    const QByteArray folderPath = QFile::encodeName(pathIn(".f.plist.Ab3dE9"));
    const struct timeval old[2] = {{time_t(now - 3600), 0}, {time_t(now - 3600), 0}};
    ASSERT_EQ(::utimes(folderPath.constData(), old), 0);

    WholeFileWriter::removeStaleTemporaries(folder(), ".*.plist.XXXXXX");
    for (const Entry& entry : entries)
        EXPECT_EQ(QFile::exists(pathIn(entry.name)), !entry.removed) << entry.name;
    // The folder survives: entryList with QDir::Files does not list it, and the sweep's lstat
    // check would skip it too.
    EXPECT_TRUE(QFileInfo(pathIn(".f.plist.Ab3dE9")).isDir());
}
