#include "HuecatchFixtures.h"

#include "platform/testing/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct ProcessRun {
    int exitCode = -1;
    QString errors;
    QStringList opened;
};

// huecatch as the desktop starts it, with a name typed and Post pressed by its test seam, and
// links recorded instead of opened.
ProcessRun huecatch(const QStringList& arguments, const QString& name = "Sea View")
{
    const QString record = platform::testing::sandboxPath() + "/opened-links.txt";
    QFile::remove(record);
    QProcess process;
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
