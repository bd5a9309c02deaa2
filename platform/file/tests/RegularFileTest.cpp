/*
 * Checks RegularFile::read against one path of each kind it tells apart, all made in the test
 * sandbox: files at the 1000-byte cap and one byte over it, a missing name, a folder, a named
 * pipe, /dev/zero both directly and through a link, a link to a regular file followed and not
 * followed, and a dangling link. Each case gives the status, kind, throughLink flag and data size
 * expected.
 */
#include "platform/RegularFile.h"

#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::RegularFile;

namespace {

QString pathIn(const QString& name)
{
    return platform::testing::sandboxPath() + "/" + name;
}

// Returns the file's path once the QFile closes it, so the bytes are written before any case reads
// them.
QString written(const QString& name, qsizetype bytes)
{
    QFile file(pathIn(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    return file.fileName();
}

} // namespace

TEST(RegularFile, ReadsOnlyRegularFilesUpToTheCap)
{
    constexpr qint64 kCap = 1000;
    QDir(platform::testing::sandboxPath()).mkdir("folder");
    // The pipe has no writer, so a blocking open would hang. It passes only because read turns it
    // away after lstat, without opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pathIn("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", pathIn("zero")));
    ASSERT_TRUE(QFile::link(written("target", 10), pathIn("good-link")));
    // The target is never created, so stat through this link fails with ENOENT.
    ASSERT_TRUE(QFile::link(pathIn("nowhere"), pathIn("dangling")));

    const struct {
        QString path;
        bool followLinks;
        RegularFile::Status status;
        RegularFile::Kind kind;
        bool throughLink;
        qsizetype size;
    } cases[] = {
        {written("at-cap", kCap), true, RegularFile::Status::read, RegularFile::Kind::regular, false, kCap},
        {written("over-cap", kCap + 1), true, RegularFile::Status::tooLarge, RegularFile::Kind::regular, false, 0},
        {pathIn("missing"), true, RegularFile::Status::missing, RegularFile::Kind::other, false, 0},
        {pathIn("folder"), true, RegularFile::Status::notRegular, RegularFile::Kind::directory, false, 0},
        {pathIn("pipe"), true, RegularFile::Status::notRegular, RegularFile::Kind::namedPipe, false, 0},
        {"/dev/zero", true, RegularFile::Status::notRegular, RegularFile::Kind::device, false, 0},
        {pathIn("zero"), true, RegularFile::Status::notRegular, RegularFile::Kind::device, true, 0},
        {pathIn("good-link"), true, RegularFile::Status::read, RegularFile::Kind::regular, true, 10},
        {pathIn("good-link"), false, RegularFile::Status::notRegular, RegularFile::Kind::link, false, 0},
        {pathIn("dangling"), true, RegularFile::Status::missing, RegularFile::Kind::link, true, 0},
    };
    // SCOPED_TRACE adds the path and link mode to any failure. Every failing status expects size
    // 0, since failed() leaves data empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + (c.followLinks ? "" : " (links not followed)"));
        const RegularFile::Result result = RegularFile::read(c.path, kCap, c.followLinks);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.throughLink, c.throughLink);
        EXPECT_EQ(result.data.size(), c.size);
    }
}
