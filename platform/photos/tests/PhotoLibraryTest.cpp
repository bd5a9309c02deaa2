#include "platform/PhotoLibrary.h"
#include "platform/MainQueue.h"

#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using platform::PhotoLibrary;

namespace {

QImage solidImage(QRgb rgb)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(rgb);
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
    platform::testing::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(QDir(PhotoLibrary::folderPath()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(called);
}
