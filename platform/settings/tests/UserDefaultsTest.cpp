/*
 * Tests of UserDefaults for what may sit at the suite's path, the size limit on reading and on
 * writing, writes that fail on a full or read-only disk, all-or-nothing writes of several keys,
 * and the early answer of whyNotWritable. Every store works on the same file in the standard
 * config folder, found the way the store finds it. Warnings are caught by a Qt message handler put
 * in place around the store's calls and taken away after. Cases that need a full or read-only disk
 * run in PrivateTmpfs::run, report the failed step by exit code, and are skipped where no private
 * mount namespace can be made.
 */
#include "platform/UserDefaults.h"

#include "platform/testing/PrivateTmpfs.h"
#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::UserDefaults;
using platform::testing::PrivateTmpfs;

namespace {

// The suite's file is test.suite.ini in the config folder.
constexpr const char* kSuite = "test.suite";

// Builds the same path as the store, so a test can place files where the store looks and check
// that error texts name that path.
QString suitePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" + kSuite + ".ini";
}

// Read only after the handler is taken away and any store thread has been joined.
QStringList g_warnings;

// Only warnings are kept, so a count of 1 means the store warned once, whatever else Qt logged.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

} // namespace

// A pipe would hold the first open of the file until someone writes to it, and every process
// of the system opens it; a folder or a device is no place for preferences either.
TEST(UserDefaults, SomethingOtherThanARegularFileIsNeverOpenedAndTheDefaultsApply)
{
    struct Case {
        const char* what;
        std::function<bool(const QByteArray& path)> make;
        // Which path to open for writing to free a blocked reader: the suite path itself, or the
        // target of the link.
        bool isPipe;
    };
    const Case cases[] = {
        {"named pipe", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; }, true},
        {"link to a named pipe", [](const QByteArray& path) {
             // The target sits beside the suite file; stat follows the link, so the store sees a
             // named pipe at its path.
             const QByteArray target = path + ".pipe";
             return ::mkfifo(target.constData(), 0600) == 0 && ::symlink(target.constData(), path.constData()) == 0;
         }, true},
        {"folder", [](const QByteArray& path) { return ::mkdir(path.constData(), 0700) == 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The config folder may not exist yet in a fresh test folder.
        QDir().mkpath(QFileInfo(suitePath()).absolutePath());
        const QByteArray path = QFile::encodeName(suitePath());
        ASSERT_TRUE(c.make(path));

        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        // Atomic because the main thread polls it while the store thread sets it.
        std::atomic<bool> done = false;
        QVariant read, listed;
        // Starts true so that a store that never reaches setObject still fails the check that it
        // returned false.
        bool written = true;
        QString error;
        // On a thread of its own, so that a store that blocks fails the case instead of the run.
        std::thread user([&] {
            UserDefaults store(kSuite);
            store.registerDefaults({{"key", "default"}});
            read = store.objectForKey("key");
            listed = store.dictionaryRepresentation().value("key");
            written = store.setObject("stored", "key", &error);
            store.synchronize();
            done = true;
        });
        const bool finished = platform::testing::waitUntil([&] { return done.load(); }, std::chrono::seconds(10));
        if (!finished) {
            // Lets the blocked open go, so the thread can end.
            const int writer = ::open((c.isPipe ? path : path + ".pipe").constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        user.join();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(finished) << "the store blocked on the file";

        EXPECT_EQ(read.toString(), "default");
        EXPECT_EQ(listed.toString(), "default");
        EXPECT_FALSE(written);
        EXPECT_TRUE(error.contains(suitePath())) << error.toStdString();
        // Four calls each meet the unusable path, yet one warning is expected: the store keeps
        // m_warnedUnusable set while the path stays unusable.
        EXPECT_EQ(g_warnings.size(), 1) << g_warnings.join('\n').toStdString();
        struct stat info{};
        // lstat, so the link itself is checked rather than its target.
        ASSERT_EQ(::lstat(path.constData(), &info), 0) << "what the user put there stays";

        // Each of the three calls matches one case: the folder, the pipe or link at the suite
        // path, and the link's target.
        QDir(suitePath()).removeRecursively();
        QFile::remove(suitePath());
        QFile::remove(suitePath() + ".pipe");
    }
}

// The INI reader takes a file whole: one of gigabytes would cost every process that reads the
// preferences as much memory and seconds of parsing.
TEST(UserDefaults, AFileOverTheSizeLimitIsNeitherReadNorOverwritten)
{
    struct Case {
        qint64 size;
        bool read;
    };
    // Exactly at the limit is read; one byte past it is not, since the store refuses only st_size
    // > kMaxFileSize.
    const Case cases[] = {
        {UserDefaults::kMaxFileSize, true},
        {UserDefaults::kMaxFileSize + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QDir().mkpath(QFileInfo(suitePath()).absolutePath());
        // A stored value, a comment up to the limit, and past it a sparse tail of zeros.
        QByteArray content = "[General]\nkey=stored\n;";
        // The content comes to exactly kMaxFileSize bytes: the 22 bytes before the comment,
        // 1048553 x's and a newline make 1048576; resize then adds one zero byte for the larger
        // case and changes nothing for the other.
        content += QByteArray(UserDefaults::kMaxFileSize - content.size() - 1, 'x') + '\n';
        {
            QFile file(suitePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(content), content.size());
            ASSERT_TRUE(file.resize(c.size));
        }
        // Kept to compare byte for byte after the refused write.
        QFile original(suitePath());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();

        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        UserDefaults store(kSuite);
        store.registerDefaults({{"key", "default"}});
        const QVariant read = store.objectForKey("key");
        const QVariant listed = store.dictionaryRepresentation().value("key");
        QString error;
        // A different key, so that reading "key" again still shows whether the file itself was
        // read.
        const bool written = store.setObject("new", "other", &error);
        const QVariant readAgain = store.objectForKey("key");
        qInstallMessageHandler(previous);

        EXPECT_EQ(read.toString(), c.read ? "stored" : "default");
        EXPECT_EQ(listed.toString(), c.read ? "stored" : "default");
        EXPECT_EQ(readAgain.toString(), c.read ? "stored" : "default");
        EXPECT_EQ(written, c.read);
        if (c.read) {
            EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
            // A new store reads the file, so this shows the write reached it.
            EXPECT_EQ(UserDefaults(kSuite).objectForKey("other").toString(), "new");
        } else {
            EXPECT_TRUE(error.contains(suitePath()) && error.contains("larger than")) << error.toStdString();
            ASSERT_EQ(g_warnings.size(), 1) << g_warnings.join('\n').toStdString();
            EXPECT_TRUE(g_warnings.first().contains(suitePath())) << g_warnings.first().toStdString();
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            EXPECT_TRUE(original.readAll() == before) << "the file was written over";
            original.close();
        }
        QFile::remove(suitePath());
    }
}

// The limit holds for what the store writes as well: a value too large for the file is refused
// instead of leaving a file that is never read again.
TEST(UserDefaults, AValueThatWouldTakeTheFileOverTheLimitIsRefused)
{
    UserDefaults store(kSuite);
    ASSERT_TRUE(store.setObject("before", "key"));
    QString error;
    // A value of kMaxFileSize characters alone takes the file over the limit, so write puts the
    // old value back and writes the file again.
    EXPECT_FALSE(store.setObject(QString(UserDefaults::kMaxFileSize, u'x'), "key", &error));
    EXPECT_TRUE(error.contains(suitePath()) && error.contains("larger than")) << error.toStdString();
    EXPECT_EQ(store.objectForKey("key").toString(), "before");
    EXPECT_EQ(UserDefaults(kSuite).objectForKey("key").toString(), "before");
    // The file on disk is back within the limit, so it stays readable.
    EXPECT_LE(QFileInfo(suitePath()).size(), UserDefaults::kMaxFileSize);
    EXPECT_TRUE(store.setObject("after", "key", &error)) << error.toStdString();
    EXPECT_EQ(UserDefaults(kSuite).objectForKey("key").toString(), "after");
}

TEST(UserDefaults, AWriteThatDoesNotReachTheDiskIsAnErrorAndTheValueStays)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // A 64 KiB tmpfs over the config folder, small enough to fill; each failed step returns its
    // own exit code.
    const auto result = PrivateTmpfs::run(folder, 64 * 1024, [&] {
        UserDefaults store(kSuite);
        if (!store.setObject("before", "key")) {
            std::fprintf(stderr, "the first write failed on an empty disk\n");
            return 1;
        }
        if (!PrivateTmpfs::fill(folder)) {
            std::fprintf(stderr, "the disk would not fill\n");
            return 2;
        }
        QString error;
        // A value of 2000 characters cannot fit on the full disk, so the write must fail and its
        // error name the file.
        if (store.setObject(QString(2000, u'x'), "key", &error) || !error.contains(suitePath())) {
            std::fprintf(stderr, "a write to a full disk was taken for success (%s)\n", qPrintable(error));
            return 3;
        }
        // Both the writing store and a new one must still read the old value, since write puts it
        // back after the failed write.
        if (store.objectForKey("key").toString() != "before" || UserDefaults(kSuite).objectForKey("key").toString() != "before") {
            std::fprintf(stderr, "the value that was not written is read back\n");
            return 4;
        }
        // Removing the filler frees room again, so a later write must succeed.
        QFile::remove(QDir(folder).filePath(".filler"));
        if (!store.setObject("after", "key") || UserDefaults(kSuite).objectForKey("key").toString() != "after") {
            std::fprintf(stderr, "the store does not write again once there is room\n");
            return 5;
        }
        return 0;
    });
    if (!result.mounted)
        GTEST_SKIP() << "no private mount namespace here: " << result.why.toStdString();
    EXPECT_EQ(result.exitCode, 0);
}

// Values written together reach the file together or not at all: a plan that names several keys
// never leaves half of them written.
TEST(UserDefaults, ValuesWrittenTogetherAllReachTheFileOrNoneDoes)
{
    UserDefaults store(kSuite);
    ASSERT_TRUE(store.setObjects({{"a", "1"}, {"b", "1"}}));
    QString error;
    // The oversized value of b fails the whole write, so a keeps 1 and c, which had no value
    // before, is removed again when the old values are put back.
    EXPECT_FALSE(store.setObjects({{"a", "2"}, {"b", QString(UserDefaults::kMaxFileSize, u'x')}, {"c", "2"}}, &error));
    EXPECT_TRUE(error.contains(suitePath()) && error.contains("larger than")) << error.toStdString();
    const UserDefaults fresh(kSuite);
    // The cast gives the initializer list a single element type.
    for (const UserDefaults* reader : {static_cast<const UserDefaults*>(&store), &fresh}) {
        EXPECT_EQ(reader->objectForKey("a").toString(), "1");
        EXPECT_EQ(reader->objectForKey("b").toString(), "1");
        EXPECT_FALSE(reader->objectForKey("c").isValid());
    }
    // An invalid value removes b, in the same write that stores a.
    EXPECT_TRUE(store.setObjects({{"a", "3"}, {"b", QVariant()}}, &error)) << error.toStdString();
    const UserDefaults reader(kSuite);
    EXPECT_EQ(reader.objectForKey("a").toString(), "3");
    EXPECT_FALSE(reader.objectForKey("b").isValid());
}

// A plan learns before it changes anything whether the file can take a write, in the words of a
// failed write, which say what is wrong instead of guessing.
TEST(UserDefaults, WhetherAWriteCanSucceedIsToldBeforeWriting)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    UserDefaults store(kSuite);
    // With no file yet, stat gives ENOENT, which counts as usable, and the folder can be written.
    EXPECT_EQ(store.whyNotWritable(), std::nullopt) << "no file yet";
    ASSERT_TRUE(store.setObject("before", "key"));
    EXPECT_EQ(store.whyNotWritable(), std::nullopt);
    {
        QFile file(suitePath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Appending kMaxFileSize newlines to the small existing file takes it past the limit, and
        // 1 << 20 is the 1048576 in the expected text.
        file.write(QByteArray(UserDefaults::kMaxFileSize, '\n'));
    }
    EXPECT_EQ(store.whyNotWritable(),
              QString("could not write the preferences file " + suitePath() + ": it is larger than 1048576 bytes"));
    // Removed so that the next write finds no file over the limit.
    ASSERT_TRUE(QFile::remove(suitePath()));

    // Read-only for everyone, root too: a file system mounted so.
    const auto result = PrivateTmpfs::run(folder, 64 * 1024, [&] {
        UserDefaults inside(kSuite);
        if (!inside.setObject("before", "key"))
            return 1;
        // Remounts the private tmpfs read-only, so even root cannot write to it; unwritablePath
        // checks the folder first and gets the read-only error there.
        if (::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
            return 2;
        const QString expected = "could not write the preferences file " + suitePath() + ": its folder " + folder
            + " cannot be written: Read-only file system";
        if (inside.whyNotWritable() != expected) {
            std::fprintf(stderr, "told %s\n", qPrintable(inside.whyNotWritable().value_or("nothing")));
            return 3;
        }
        QString error;
        // The write's own failure gives the same text: sync reports an access error and the reason
        // then comes from unwritablePath.
        if (inside.setObject("after", "key", &error) || error != expected) {
            std::fprintf(stderr, "the write said %s\n", qPrintable(error));
            return 4;
        }
        // The refused write must leave the old value in what this store reads.
        return inside.objectForKey("key").toString() == "before" ? 0 : 5;
    });
    if (!result.mounted)
        GTEST_SKIP() << "no private mount namespace here: " << result.why.toStdString();
    EXPECT_EQ(result.exitCode, 0);
}
