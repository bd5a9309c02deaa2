/*
 * Runs the huecatch program as a child process with an offscreen display and its test hooks set in
 * the environment: a name posted with no one at the keyboard, links written to a record file
 * instead of opened, and optionally a cap on address space. Each test checks the exit status, the
 * text on standard error, and the links recorded or passed to a scripted opener. The inputs cover
 * image files and palette links that work, bad and hostile inputs, slow, failing or missing
 * openers, a cancel during loading, and short memory.
 */
#include "HuecatchFixtures.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EdgeImages.h"
#include "platform/testing/HandWrittenPng.h"
#include "platform/testing/HostileFiles.h"
#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <map>
#include <optional>

namespace {

// One run's outcome. exitCode stays -1 when the run timed out and becomes -2 when the process did
// not exit normally; opened holds the recorded links, one per line.
struct ProcessRun {
    int exitCode = -1;
    QString errors;
    QStringList opened;
};

const QString kRecordedLinks = "/opened-links.txt";

// huecatch as the desktop starts it, with a name typed and Post pressed by its test seam, and
// links recorded instead of opened unless the environment changes say otherwise.
// With addressSpace set, huecatch fails every allocation beyond that many bytes.
ProcessRun huecatch(const QStringList& arguments, const QString& name = "Sea View",
                    const std::map<QString, std::optional<QString>>& changes = {}, rlim_t addressSpace = 0)
{
    // The record is removed first, so a run that opens nothing cannot read links left by an
    // earlier run.
    const QString record = platform::testing::sandboxPath() + kRecordedLinks;
    QFile::remove(record);
    QProcess process;
    // The cap is set on the process before it starts, so it binds the program from its first
    // allocation.
    if (addressSpace > 0)
        platform::testing::limitAddressSpace(process, addressSpace);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HUECATCH_TEST_OPENED_LINKS", record);
    environment.insert("HUECATCH_TEST_POST_NAME", name);
    // A change with no value removes the variable, which lets a test drop the link record or the
    // posted name.
    for (const auto& [key, value] : changes) {
        if (value)
            environment.insert(key, *value);
        else
            environment.remove(key);
    }
    process.setProcessEnvironment(environment);
    process.start(HUECATCH_EXECUTABLE, arguments);
    ProcessRun run;
    constexpr int kTimeMs = 60000;
    // A run still going after 60 s is killed and reported, and -1 is left as its exit code.
    if (!process.waitForFinished(kTimeMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "huecatch timed out: still running after " << kTimeMs / 1000 << " s";
        return run;
    }
    // A crash or a kill by signal shows as -2, never as a status the program chose.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    QFile file(record);
    // A missing record file means nothing was opened; empty lines are skipped.
    if (file.open(QIODevice::ReadOnly))
        run.opened = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    return run;
}

// Alive, not a zombie left for its new parent to reap.
bool processRuns(pid_t pid)
{
    // The state letter follows the last ')' and a space. The last one is used because the command
    // name inside the parentheses can itself hold ')'. "Z" marks a zombie, and a missing file
    // means the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return !line.mid(line.lastIndexOf(')') + 2, 1).startsWith('Z');
}

QString pathIn(const QString& name)
{
    return platform::testing::sandboxPath() + "/" + name;
}

// Writes the bytes into the sandbox and returns the path. A failed open is recorded as a test
// failure, but the path is still returned.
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
    // Sixty white rows over forty rows of (0, 51, 102). The link lists 003366 before ffffff:
    // darker first, even though white covers more of the image.
    const QString path = savedBands("two.png", {{QColor(255, 255, 255), 60}, {QColor(0, 51, 102), 40}});
    // The same file given as a path and as a file: URL must produce the same link.
    for (const QString& argument : {path, QUrl::fromLocalFile(path).toString()}) {
        const ProcessRun run = huecatch({argument});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(withoutRequests(run.opened), QStringList{"glowmesh://create-preset/?name=Sea%20View&colors=003366,ffffff"});
    }
}

TEST(HuecatchProcess, PaletteLinkOpensTheLink)
{
    // The path's groups FFEEDD and 1A2B3C come back lowercase and ordered by lightness, so 1a2b3c
    // comes before ffeedd.
    const ProcessRun run = huecatch({"https://colorhunt.co/palette/FFEEDD1A2B3C"}, "Dusk");
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(withoutRequests(run.opened), QStringList{"glowmesh://create-preset/?name=Dusk&colors=1a2b3c,ffeedd"});
}

TEST(HuecatchProcess, BadInputEndsWithItsErrorAndNothingOpened)
{
    // A whole PNG is read so that half of its bytes can serve as a truncated file.
    QFile whole(savedBands("whole.png", {{QColor(255, 0, 0), 50}}));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray png = whole.readAll();

    // Each bad input must end with status 1 and its message on standard error, with no link
    // opened. The cases range from no argument and missing, mislabelled, truncated or oversized
    // files to links that are not palette links and a palette link with no colours.
    const struct {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{}, "huecatch: Nothing to make a preset from: give an image file, a file: URL or an https palette link.\nUsage: "},
        {{pathIn("missing.png")}, "huecatch: The file “missing.png” does not exist."},
        // A name that would retitle the terminal reaches it escaped.
        {{pathIn("x\x1b]0;owned\x07.png")}, "huecatch: The file “x\\x1b]0;owned\\x07.png” does not exist."},
        {{"--\x1b]0;owned\x07"}, "huecatch: Unknown option '\\x1b]0;owned\\x07'."},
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
        // Whatever the argument held, no raw escape byte reaches standard error.
        EXPECT_FALSE(run.errors.contains(QChar(0x1b)));
        EXPECT_TRUE(run.opened.isEmpty());
    }
}

// A named pipe would hold the first open of a settings file until someone writes to it.
TEST(HuecatchProcess, NamedPipesAtTheSettingsFilesHoldNothingUpAndTheDefaultsApply)
{
    // Both settings files become named pipes with no writer, so opening either for reading would
    // block. A run that finishes in time with the expected link shows the program went around
    // them.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config);
    for (const char* file : {"huecatch.ini", "xy.halcyra.aurivane.ini"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(config + "/" + file).constData(), 0600), 0) << file;
    const ProcessRun run = huecatch({"https://colorhunt.co/palette/FFEEDD1A2B3C"}, "Dusk");
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(withoutRequests(run.opened), QStringList{"glowmesh://create-preset/?name=Dusk&colors=1a2b3c,ffeedd"});
    // The program still reports on standard error that it met a named pipe.
    EXPECT_TRUE(run.errors.contains("named pipe")) << run.errors.toStdString();
}

// Nothing here answers for the settings application: an opener that succeeds is not enough.
TEST(HuecatchProcess, OpensThroughTheDesktopsOpenerAndWaitsBoundedForTheAnswer)
{
    // Stand-ins for the desktop's opener, alone on PATH.
    const QString bin = pathIn("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString record = pathIn("opener-got.txt");
    const QString leftover = pathIn("opener-child.pid");
    // Writes a shell script as the only xdg-open on PATH. An empty body removes the script,
    // leaving no opener to start.
    const auto opener = [&](const QString& body) {
        QFile::remove(bin + "/xdg-open");
        if (body.isEmpty())
            return;
        QFile script(bin + "/xdg-open");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    };
    // The link record is removed from the environment so the link really goes to the opener, PATH
    // holds only the script, and the wait for an answer is cut to 3 s.
    const std::map<QString, std::optional<QString>> changes{
        {"HUECATCH_TEST_OPENED_LINKS", std::nullopt}, {"PATH", bin}, {"HUECATCH_TEST_ANSWER_TIMEOUT_MS", "3000"}};

    // The cases are: an opener that succeeds while nobody answers; openers that fail with a
    // message and without one; an answer signal sent by the opener itself, with the request token
    // taken from the link by ${1##*request=}; an opener that hangs with a background child; and no
    // opener at all.
    const struct {
        QString body;
        const char* error;
    } cases[] = {
        {"printf '%s\\n' \"$1\" > '" + record + "'", "huecatch: Vivra did not say within 3 s whether it saved the preset.\n"},
        {"echo 'xdg-open: no method available for opening' >&2; exit 3",
         "huecatch: Could not open the preset link: xdg-open ended with status 3: xdg-open: no method available for opening\n"},
        {"exit 4", "huecatch: Could not open the preset link: xdg-open ended with status 4.\n"},
        // An answer from a sender that is not the settings application is no answer.
        {"'" + QStandardPaths::findExecutable("gdbus")
             + "' emit --session --object-path /xy/halcyra/Vivra --signal xy.halcyra.Vivra.Application.CreatePresetAnswered "
               "\"${1##*request=}\" ''",
         "huecatch: Vivra did not say within 3 s whether it saved the preset.\n"},
        // Given up on, with a child that holds its output open: both are ended.
        {"'" + QStandardPaths::findExecutable("sleep") + "' 600 & echo $! > '" + leftover + "'; exec '" + QStandardPaths::findExecutable("sleep") + "' 600",
         "huecatch: Could not open the preset link: xdg-open did not finish within 3 s.\n"},
        {{}, "huecatch: Could not open the preset link: xdg-open could not be started: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        opener(c.body);
        QFile::remove(record);
        const ProcessRun run = huecatch({"https://colorhunt.co/palette/FFEEDD1A2B3C"}, "Dusk", changes);
        // Every case ends in failure, because nothing here answers for the settings application.
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << run.errors.toStdString();
        // Failures are reworded in the program's own terms; no QProcess text leaks through.
        EXPECT_FALSE(run.errors.contains("QProcess")) << run.errors.toStdString();
    }
    // The hanging case wrote its background child's pid. That child must be gone within 10 s, not
    // left running after huecatch gave up.
    QFile child(leftover);
    ASSERT_TRUE(child.open(QIODevice::ReadOnly));
    const pid_t childPid = pid_t(child.readAll().trimmed().toLongLong());
    ASSERT_GT(childPid, 0);
    EXPECT_TRUE(platform::testing::waitUntil([&] { return !processRuns(childPid); }, std::chrono::seconds(10)))
        << "the opener's child was left running";
    // A child still alive is killed so that it does not outlive the test.
    if (processRuns(childPid))
        ::kill(childPid, SIGKILL);
    // The link the first opener got.
    opener("printf '%s\\n' \"$1\" > '" + record + "'");
    // This run's outcome is ignored; only the link the opener was given is checked.
    huecatch({"https://colorhunt.co/palette/FFEEDD1A2B3C"}, "Dusk", changes);
    QFile got(record);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    // The request token differs on every run, so it is cut off before comparing.
    EXPECT_EQ(withoutRequest(QString::fromUtf8(got.readAll()).trimmed()), "glowmesh://create-preset/?name=Dusk&colors=1a2b3c,ffeedd");
}

TEST(HuecatchProcess, CancelledWhileTheColorsLoadItEndsCleanly)
{
    // A 3000 by 2000 image in one colour, large enough that the cancel lands while the colours are
    // still loading.
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(QColor(90, 20, 160));
    const QString path = pathIn("large.png");
    ASSERT_TRUE(large.save(path, "PNG", 0)); // stored uncompressed: slow to read
    // No posted name this time; the cancel hook is set instead.
    const std::map<QString, std::optional<QString>> changes{{"HUECATCH_TEST_POST_NAME", std::nullopt}, {"HUECATCH_TEST_CANCEL", "1"}};
    const ProcessRun run = huecatch({path}, {}, changes);
    // The person cancelled: no error text, status 1, and the load's late result reached nobody.
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    // No "huecatch:" prefix means no error message was printed.
    EXPECT_FALSE(run.errors.contains("huecatch:")) << run.errors.toStdString();
    EXPECT_TRUE(run.opened.isEmpty());
}

TEST(HuecatchProcess, HostileFilesWithinAMemoryLimit)
{
    if (platform::testing::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
    // The hostile files must all be created, or the cases below would test nothing.
    ASSERT_TRUE(platform::testing::makeHostileImageFiles());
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
        // Every case runs under the same address-space cap, so a file that made the program read
        // without bound would fail the run.
        const ProcessRun run = huecatch({c.argument}, "Sea View", {}, platform::testing::kHostileFileMemoryLimit);
        if (c.error) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << run.errors.toStdString();
            EXPECT_TRUE(run.opened.isEmpty());
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
            // The tall and the wide image, both mid-grey, each give the single colour 808080.
            EXPECT_EQ(withoutRequests(run.opened), QStringList{"glowmesh://create-preset/?name=Sea%20View&colors=808080"});
        }
    }
}

// The largest images within the budget are read in far less memory than they take decoded: a
// few rows at a time into the thumbnail (an interlaced PNG's put together from its passes, at 8
// and 16 bits), a progressive JPEG with its coefficients alone.
TEST(HuecatchProcess, LargestImagesAreReadWithinHalfAGigabyte)
{
    if (platform::testing::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
    // 512 MiB: a shift by 20 multiplies by 1,048,576.
    constexpr rlim_t kLimit = rlim_t(512) << 20;
    // 8192 by 8192 is 67,108,864 pixels, the most the reader accepts according to the error text
    // above. Fully decoded at four bytes a pixel that is already 256 MiB, and at 16 bits a channel
    // 512 MiB, the whole cap.
    constexpr int kSide = 8192;
    {
        QImage full(kSide, kSide, QImage::Format_RGB32);
        full.fill(qRgb(0x20, 0x90, 0x88));
        written(platform::testing::encoded(full, "jpeg"), "large.jpg");
        written(platform::testing::encoded(full, "jpeg", true), "large-progressive.jpg");
    }
    written(platform::testing::handWrittenPng(kSide, kSide, qRgba(0x20, 0x90, 0x88, 220), platform::testing::PngKind::rgba), "large.png");
    // Interlaced PNGs at 8 and 16 bits per channel, built from the same pixel given as raw bytes.
    written(platform::testing::handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x90\x88\xdc", 4), 6, 8, true), "large-adam7.png");
    written(platform::testing::handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x20\x90\x90\x88\x88\xdc\xdc", 8), 6, 16, true),
            "large-adam7-16.png");
    for (const char* name : {"large.jpg", "large-progressive.jpg", "large.png", "large-adam7.png", "large-adam7-16.png"}) {
        SCOPED_TRACE(name);
        const ProcessRun run = huecatch({pathIn(name)}, "Sea View", {}, kLimit);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_EQ(run.opened.size(), 1);
        // JPEG keeps the colour within a step of its rounding.
        const QString colors = QUrlQuery(QUrl(run.opened.first())).queryItemValue("colors");
        ASSERT_EQ(colors.size(), 6) << colors.toStdString();
        const QColor found("#" + colors);
        // Each channel may be off by 2, to allow for JPEG rounding.
        EXPECT_NEAR(found.red(), 0x20, 2);
        EXPECT_NEAR(found.green(), 0x90, 2);
        EXPECT_NEAR(found.blue(), 0x88, 2);
    }
}

// However little memory is left, the sheet ends with its colours posted or with the words that
// say memory was short: never an abort, a crash or a wait for a thread that cannot start.
TEST(HuecatchProcess, ShortOfMemoryEndsWithColoursOrSaysSo)
{
    if (platform::testing::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
    // The progressive JPEG, which needs most, is left to the dominant-colors action's test.
    constexpr int kSide = 8192;
    written(platform::testing::handWrittenPng(kSide, kSide, qRgb(0x20, 0x90, 0x88)), "short-rgb.png");
    written(platform::testing::handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x20\x90\x90\x88\x88\xdc\xdc", 8), 6, 16, true),
            "short-adam7-16.png");
    for (const char* name : {"short-rgb.png", "short-adam7-16.png"}) {
        // Each file is tried at 96, 120, 130 and 192 MiB. Either outcome is allowed at any cap,
        // but it must be one of the two clean endings below.
        for (const rlim_t megabytes : {96, 120, 130, 192}) {
            SCOPED_TRACE(std::string(name) + " within " + std::to_string(megabytes) + " MB");
            const ProcessRun run = huecatch({pathIn(name)}, "Sea View", {}, megabytes << 20);
            // Success means exactly one link, and that link carries colours.
            if (run.exitCode == 0) {
                ASSERT_EQ(run.opened.size(), 1);
                EXPECT_TRUE(run.opened.first().contains("&colors=")) << run.opened.first().toStdString();
            } else {
                EXPECT_EQ(run.exitCode, 1);
                // Failure means status 1, the words about memory, and no link opened.
                EXPECT_TRUE(run.errors.contains("not enough memory")) << run.errors.toStdString();
                EXPECT_TRUE(run.opened.isEmpty());
            }
        }
    }
}
