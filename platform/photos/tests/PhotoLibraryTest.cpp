#include "platform/PhotoLibrary.h"
#include "platform/MainQueue.h"

#include "platform/testing/PrivateTmpfs.h"
#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QRandomGenerator>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <utility>

#include <sys/stat.h>
#include <sys/time.h>

using platform::PhotoLibrary;

namespace {

QImage solidImage(QRgb rgb)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(rgb);
    return image;
}

// Noise, so that its PNG is about as large as its pixels.
QImage noiseImage(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = 0xff000000u | random.bounded(0x1000000u);
    }
    return image;
}

} // namespace

TEST(PhotoLibrary, SavesEachImageAsANewPngInThePicturesFolder)
{
    EXPECT_EQ(PhotoLibrary::folderPath(), QDir::homePath() + "/Pictures");
    std::set<QString> paths;
    for (QRgb rgb : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        const auto path = PhotoLibrary::writeImage(solidImage(rgb));
        ASSERT_TRUE(path.has_value());
        EXPECT_TRUE(path->startsWith(PhotoLibrary::folderPath() + "/"));
        EXPECT_TRUE(path->endsWith(".png"));
        const QImage back(*path, "PNG");
        EXPECT_EQ(back.pixel(0, 0), rgb);
        paths.insert(*path);
    }
    EXPECT_EQ(paths.size(), 3u) << "saves in one second get different names";
}

TEST(PhotoLibrary, AFolderThatCannotBeMadeIsAnErrorOnTheMainThread)
{
    // A file where the folder should be.
    QFile blocker(PhotoLibrary::folderPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QObject context;
    std::optional<std::optional<QString>> result;
    PhotoLibrary::saveImage(solidImage(qRgb(1, 2, 3)), &context, [&](const std::optional<QString>& error) {
        EXPECT_TRUE(platform::isMainThread());
        result = error;
    });
    ASSERT_TRUE(platform::testing::waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_FALSE((*result)->isEmpty());
}

TEST(PhotoLibrary, ACompletionWhoseContextIsGoneIsDropped)
{
    auto context = std::make_unique<QObject>();
    bool called = false;
    PhotoLibrary::saveImage(solidImage(qRgb(1, 2, 3)), context.get(), [&](const std::optional<QString>&) { called = true; });
    context.reset();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(platform::testing::drainMainQueue()); // the completion's turn has come and gone
    EXPECT_EQ(QDir(PhotoLibrary::folderPath()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(called);
}

// A picture that does not fit is not saved: no file at all, neither a cut-short one under the
// photo's name nor its hidden first copy, and the caller hears so.
TEST(PhotoLibrary, APictureThatDoesNotFitOnTheDiskLeavesNothingAndIsAnError)
{
    const QString folder = PhotoLibrary::folderPath();
    const auto result = platform::testing::PrivateTmpfs::run(folder, 256 * 1024, [&] {
        const auto entries = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); };
        const QImage small = solidImage(qRgb(9, 8, 7));
        for (const QImage& image : {noiseImage(400), noiseImage(300)}) { // about 480 and 270 KiB
            QString error;
            if (const auto path = PhotoLibrary::writeImage(image, &error)) {
                std::fprintf(stderr, "a picture larger than the disk was saved as %s (%lld bytes)\n", qPrintable(*path),
                             static_cast<long long>(QFileInfo(*path).size()));
                return 1;
            }
            if (error.isEmpty() || !entries().isEmpty()) {
                std::fprintf(stderr, "a failed save left %s behind\n", qPrintable(entries().join(", ")));
                return 2;
            }
        }
        const auto path = PhotoLibrary::writeImage(small);
        if (!path || QImage(*path, "PNG").pixel(0, 0) != qRgb(9, 8, 7) || entries().size() != 1) {
            std::fprintf(stderr, "a picture that fits is not saved whole\n");
            return 3;
        }
        return 0;
    });
    if (!result.mounted)
        GTEST_SKIP() << "no private mount namespace here: " << result.why.toStdString();
    EXPECT_EQ(result.exitCode, 0);
}

// A picture is an ordinary file of the user's: as readable as the umask makes any new file.
TEST(PhotoLibrary, APictureGetsTheModeTheUmaskGivesANewFile)
{
    for (const auto& [umask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}}) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << umask);
        const mode_t old = ::umask(umask);
        const auto path = PhotoLibrary::writeImage(solidImage(qRgb(1, 2, 3)));
        ::umask(old);
        ASSERT_TRUE(path.has_value());
        struct stat entry{};
        ASSERT_EQ(::stat(QFile::encodeName(*path).constData(), &entry), 0);
        EXPECT_EQ(entry.st_mode & 07777, mode) << std::oct << (entry.st_mode & 07777);
    }
}

// A save killed on the way leaves its hidden first copy; the next save removes it once it is too
// old to be another save still running.
TEST(PhotoLibrary, ASaveRemovesWhatAKilledSaveLeft)
{
    struct Leftover { const char* name; qint64 ageSeconds; bool removed; };
    const Leftover leftovers[] = {
        {".Vivra-Ab3dE9.png", 120, true},
        {".Vivra-zzzzzz.png", 3600, true},
        {".Vivra-Q1w2E3.png", 5, false},   // may be a save running now
        {".Vivra-abc.png", 3600, false},   // not a name a save makes
        {".Other-Ab3dE9.png", 3600, false},
        {"Vivra-Ab3dE9.png", 3600, false}, // not hidden
    };
    const QDir folder(PhotoLibrary::folderPath());
    ASSERT_TRUE(folder.mkpath("."));
    const qint64 now = ::time(nullptr);
    for (const Leftover& leftover : leftovers) {
        QFile file(folder.filePath(leftover.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("cut short");
        file.close();
        const struct timeval times[2] = {{time_t(now - leftover.ageSeconds), 0}, {time_t(now - leftover.ageSeconds), 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(file.fileName()).constData(), times), 0);
    }

    ASSERT_TRUE(PhotoLibrary::writeImage(solidImage(qRgb(1, 2, 3))).has_value());
    for (const Leftover& leftover : leftovers)
        EXPECT_EQ(folder.exists(leftover.name), !leftover.removed) << leftover.name;
}
