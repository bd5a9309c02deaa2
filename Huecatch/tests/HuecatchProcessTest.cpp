#include "HuecatchFixtures.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/HandWrittenPng.h"
#include "platform/testing/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct ProcessRun {
    int exitCode = -1;
    QString errors;
    QStringList opened;
};

// huecatch as the desktop starts it, with a name typed and Post pressed by its test seam, and
// links recorded instead of opened.
// With addressSpace set, huecatch fails every allocation beyond that many bytes.
ProcessRun huecatch(const QStringList& arguments, const QString& name = "Sea View", rlim_t addressSpace = 0)
{
    const QString record = platform::testing::sandboxPath() + "/opened-links.txt";
    QFile::remove(record);
    QProcess process;
    if (addressSpace > 0)
        platform::testing::limitAddressSpace(process, addressSpace);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HUECATCH_TEST_OPENED_LINKS", record);
    environment.insert("HUECATCH_TEST_POST_NAME", name);
    process.setProcessEnvironment(environment);
    process.start(HUECATCH_EXECUTABLE, arguments);
    ProcessRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "huecatch did not end";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    QFile file(record);
    if (file.open(QIODevice::ReadOnly))
        run.opened = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    return run;
}

QString pathIn(const QString& name)
{
    return platform::testing::sandboxPath() + "/" + name;
}

QString written(const QByteArray& bytes, const QString& name)
{
    QFile file(pathIn(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

} // namespace

TEST(HuecatchProcess, ImageFileOpensTheLink)
{
    const QString path = savedBands("two.png", {{QColor(255, 255, 255), 60}, {QColor(0, 51, 102), 40}});
    for (const QString& argument : {path, QUrl::fromLocalFile(path).toString()}) {
        const ProcessRun run = huecatch({argument});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.opened, QStringList{"glowmesh://create-preset/?name=Sea%20View&colors=003366,ffffff"});
    }
}

TEST(HuecatchProcess, PaletteLinkOpensTheLink)
{
    const ProcessRun run = huecatch({"https://colorhunt.co/palette/FFEEDD1A2B3C"}, "Dusk");
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.opened, QStringList{"glowmesh://create-preset/?name=Dusk&colors=1a2b3c,ffeedd"});
}

TEST(HuecatchProcess, BadInputEndsWithItsErrorAndNothingOpened)
{
    QFile whole(savedBands("whole.png", {{QColor(255, 0, 0), 50}}));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray png = whole.readAll();

    const struct {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{}, "huecatch: Invalid item provider."},
        {{pathIn("missing.png")}, "huecatch: The file “missing.png” does not exist."},
        {{written("plain text\n", "notes.png")}, "huecatch: “notes.png” is not an image."},
        {{written(png.left(png.size() / 2), "truncated.png")}, "huecatch: The image “truncated.png” could not be decoded"},
        {{written(pngClaiming(100000, 100000), "huge.png")},
         "huecatch: The image “huge.png” is too large (100000 × 100000 pixels): at most 67108864 pixels (8192 × 8192) are read."},
        {{"https://colorhunt.co/palettes/ff0000"}, "huecatch: Invalid URL."},
        {{"mailto:someone@example.com"}, "huecatch: Invalid URL."},
        {{"https://colorhunt.co/palette/"}, "huecatch: No colors to post."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProcessRun run = huecatch(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << run.errors.toStdString();
        EXPECT_TRUE(run.opened.isEmpty());
    }
}

TEST(HuecatchProcess, HostileFilesWithinAMemoryLimit)
{
    if (platform::testing::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
    constexpr rlim_t kLimit = rlim_t(1) << 30;
    ASSERT_EQ(::mkfifo(QFile::encodeName(pathIn("pipe.png")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", pathIn("zero.png")));
    // 67,108,864 grey pixels in one column or one row, 130 KB of PNG each: the thumbnail is one
    // pixel by 200 either way.
    written(platform::testing::handWrittenPng(1, 1 << 26, qRgb(128, 128, 128), true), "tall.png");
    written(platform::testing::handWrittenPng(1 << 26, 1, qRgb(128, 128, 128), true), "wide.png");

    const struct {
        QString argument;
        const char* error; // none where the link is opened
    } cases[] = {
        {pathIn("pipe.png"), "huecatch: “pipe.png” is a named pipe, not an image file."},
        {"/dev/zero", "huecatch: “zero” is a device, not an image file."},
        {pathIn("zero.png"), "huecatch: The link “zero.png” leads to a device, not to an image file."},
        {"file:///dev/zero", "huecatch: “zero” is a device, not an image file."},
        {pathIn("tall.png"), nullptr},
        {pathIn("wide.png"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const ProcessRun run = huecatch({c.argument}, "Sea View", kLimit);
        if (c.error) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << run.errors.toStdString();
            EXPECT_TRUE(run.opened.isEmpty());
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
            EXPECT_EQ(run.opened, QStringList{"glowmesh://create-preset/?name=Sea%20View&colors=808080"});
        }
    }
}
