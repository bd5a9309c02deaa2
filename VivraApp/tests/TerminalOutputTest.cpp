// Whatever a file name, an argument or a link holds, the programs write no control character of
// it to a terminal: every path that prints or logs such a value is run on the real executables,
// and every byte they write is scanned.
#include "platform/testing/ChildProcess.h"
#include "platform/testing/TestSupport.h"

#include "shared/ARVUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using platform::testing::sandboxPath;
using platform::testing::waitUntil;

namespace {

struct Hostile {
    const char* what;
    QByteArray bytes;
};

// The last one is no UTF-8 at all; only a file name or an argument can hold it.
const Hostile kHostile[] = {
    {"a sequence that retitles the terminal", QByteArray("a\x1b]0;X\x07" "b")},
    {"clear screen and colour", QByteArray("\x1b[2J\x1b[31mred")},
    {"carriage return, backspace, other C0, DEL", QByteArray("cr\rbs\b\x01\x7f" "del")},
    {"C1 controls written as UTF-8", QByteArray("\xc2\x9b" "2J\xc2\x9d" "0;X\xc2\x9c\xc2\x85" "c1")},
    {"a line of its own", QByteArray("one\nFORGED line")},
    {"a right-to-left override", QByteArray("rtl\xe2\x80\xae" "gnp.exe")},
    {"bytes that are not UTF-8", QByteArray("raw\x9b" "2J\x1b\xff")},
};

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// How many of the hostile names a folder listing shows: Qt does not list a name it cannot decode.
int decodableNames()
{
    return int(std::count_if(std::begin(kHostile), std::end(kHostile), [](const Hostile& h) { return isUtf8(h.bytes); }));
}

// What in bytes could reach a terminal raw: a byte that is not UTF-8, a C0 control other than the
// line feed, DEL, a C1 control, a format character, or a line that a value started. Empty when
// nothing.
QString rawControls(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QStringLiteral("bytes that are not UTF-8");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if ((c.unicode() < 0x20 && c != u'\n') || (c.unicode() >= 0x7f && c.unicode() <= 0x9f) || c.category() == QChar::Other_Format)
            return QStringLiteral("U+%1 at %2").arg(uint(c.unicode()), 4, 16, QChar(u'0')).arg(i);
    }
    if (text.contains(QStringLiteral("\nFORGED")))
        return QStringLiteral("a line started by a value");
    return {};
}

// QProcess hands its arguments over as UTF-8: the shell's printf makes each from its octal bytes.
QStringList shellArguments(const QString& program, const QList<QByteArray>& arguments)
{
    QStringList shell{QStringLiteral("-c"),
                      QStringLiteral("p=$1; shift; for a do v=$(printf '%bx' \"$a\"); set -- \"$@\" \"${v%x}\"; shift; done; "
                                     "exec \"$p\" \"$@\""),
                      QStringLiteral("sh"), program};
    for (const QByteArray& argument : arguments) {
        QString octal;
        for (const char byte : argument)
            octal += QStringLiteral("\\0%1").arg(uint(uchar(byte)), 3, 8, QChar(u'0'));
        shell << octal;
    }
    return shell;
}

struct Output {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QProcessEnvironment baseEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Errors of the share target on stderr only, never in a message box.
    environment.insert(QStringLiteral("HUECATCH_TEST_POST_NAME"), QStringLiteral("Name"));
    return environment;
}

// Runs program to its end.
Output run(const QString& program, const QList<QByteArray>& arguments, const QProcessEnvironment& environment = baseEnvironment())
{
    QProcess process;
    platform::testing::endWithThisProcess(process);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"), shellArguments(program, arguments));
    Output output;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "still running: " << program.toStdString();
    }
    output.exitCode = process.exitCode();
    output.out = process.readAllStandardOutput();
    output.err = process.readAllStandardError();
    return output;
}

// Runs program until its stderr holds `lines` lines with marker, then ends it.
Output runUntil(const QString& program, const QList<QByteArray>& arguments, const QByteArray& marker, int lines)
{
    QProcess process;
    platform::testing::endWithThisProcess(process);
    process.setProcessEnvironment(baseEnvironment());
    process.start(QStringLiteral("/bin/sh"), shellArguments(program, arguments));
    Output output;
    const bool seen = waitUntil([&] {
        output.err += process.readAllStandardError();
        return output.err.count(marker) >= lines || process.state() == QProcess::NotRunning;
    }, std::chrono::seconds(60));
    EXPECT_TRUE(seen) << "no " << lines << " lines with " << marker.toStdString() << " from " << program.toStdString();
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    output.err += process.readAllStandardError();
    output.out = process.readAllStandardOutput();
    EXPECT_GE(output.err.count(marker), lines) << output.err.toStdString();
    return output;
}

void expectNoRawControls(const Output& output, const std::string& path)
{
    EXPECT_EQ(rawControls(output.out), QString()) << path << ", stdout: " << output.out.toStdString();
    EXPECT_EQ(rawControls(output.err), QString()) << path << ", stderr: " << output.err.toStdString();
}

std::string described(const char* path, const Hostile& hostile)
{
    return std::string(path) + " (" + hostile.what + ")";
}

// Files whose names Qt cannot decode, which the sandbox's removal would not find.
class RawNames {
public:
    ~RawNames()
    {
        for (const QByteArray& path : m_paths)
            ::unlink(path.constData());
    }
    // Makes a file of size bytes at path.
    void put(const QByteArray& path, const QByteArray& content, off_t size)
    {
        m_paths << path;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.toStdString();
        EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    void link(const QByteArray& target, const QByteArray& path)
    {
        m_paths << path;
        ASSERT_EQ(::symlink(target.constData(), path.constData()), 0);
    }
    // A file too large for a preset, named by name: the loader names it in the warning it skips
    // it with.
    void putPresetFile(const QByteArray& name)
    {
        put(QFile::encodeName(ARVUserDefaults::definitionPath()) + "/preset-" + name + ".plist", {}, 2 << 20);
    }

private:
    QList<QByteArray> m_paths;
};

} // namespace

TEST(TerminalOutput, VivraEscapesTheArgumentsItRefuses)
{
    const QString vivra = QStringLiteral(VIVRA_EXECUTABLE);
    struct Path {
        const char* what;
        std::function<QList<QByteArray>(const QByteArray&)> arguments;
        int exitCode;
        const char* stderrHas;
    };
    const Path paths[] = {
        {"unknown command", [](const QByteArray& h) { return QList<QByteArray>{h}; }, 2, "Unknown command"},
        {"unknown option", [](const QByteArray& h) { return QList<QByteArray>{"--" + h}; }, 2, "Unknown option"},
        {"short unknown option", [](const QByteArray& h) { return QList<QByteArray>{"-" + h}; }, 2, "Unknown option"},
        {"extra argument", [](const QByteArray& h) { return QList<QByteArray>{"glowmesh://navigate/more", h}; }, 2, "Unexpected argument"},
        {"link of another scheme", [](const QByteArray& h) { return QList<QByteArray>{"https://" + h}; }, 2, "link"},
        {"malformed link", [](const QByteArray& h) { return QList<QByteArray>{"glowmesh://" + h + ":99999/"}; }, 2, "link"},
        {"create-preset: unknown option", [](const QByteArray& h) { return QList<QByteArray>{"create-preset", "--" + h}; }, 2, "nknown option"},
        {"create-preset: extra argument", [](const QByteArray& h) { return QList<QByteArray>{"create-preset", h}; }, 2, "Unexpected argument"},
        {"dominant-colors: unknown option",
         [](const QByteArray& h) { return QList<QByteArray>{"dominant-colors", "--" + h, "photo.png"}; }, 2, "nknown option"},
        {"dominant-colors: missing file",
         [](const QByteArray& h) { return QList<QByteArray>{"dominant-colors", "missing-" + h + ".png"}; }, 1, "missing-"},
    };
    for (const Path& path : paths) {
        for (const Hostile& hostile : kHostile) {
            const Output output = run(vivra, path.arguments(hostile.bytes));
            EXPECT_EQ(output.exitCode, path.exitCode) << path.what << " (" << hostile.what << "): " << output.err.toStdString();
            EXPECT_TRUE(output.err.contains(path.stderrHas)) << path.what << " (" << hostile.what << "): " << output.err.toStdString();
            expectNoRawControls(output, described(path.what, hostile));
        }
    }
}

TEST(TerminalOutput, VivraEscapesTheFilesItNames)
{
    const QString vivra = QStringLiteral(VIVRA_EXECUTABLE);
    const QByteArray folder = QFile::encodeName(sandboxPath());
    RawNames files;
    for (const Hostile& hostile : kHostile) {
        // A link whose target is missing is named as a link.
        const QByteArray link = folder + "/link-" + hostile.bytes + ".png";
        files.link(folder + "/nowhere.png", link);
        const Output linked = run(vivra, {"dominant-colors", link});
        EXPECT_EQ(linked.exitCode, 1) << linked.err.toStdString();
        if (isUtf8(hostile.bytes)) {
            EXPECT_TRUE(linked.err.contains("The link")) << linked.err.toStdString();
        }
        expectNoRawControls(linked, described("dominant-colors: dangling link", hostile));

        // A preset file of the folder is named in a warning; a preset name in an error, if any.
        files.putPresetFile(hostile.bytes);
        const Output created = run(vivra, {"create-preset", "--color-string", "ff000000ff00", "--preset-name", hostile.bytes});
        if (isUtf8(hostile.bytes)) {
            EXPECT_TRUE(created.err.contains("skipped")) << created.err.toStdString();
        }
        expectNoRawControls(created, described("create-preset: presets folder, preset name", hostile));
    }
}

TEST(TerminalOutput, VivraEscapesItsLogWhileItRuns)
{
    // Every name at once: the window logs each skipped file as it loads the presets.
    RawNames files;
    for (const Hostile& hostile : kHostile)
        files.putPresetFile(hostile.bytes);
    const Output output = runUntil(QStringLiteral(VIVRA_EXECUTABLE), {}, "skipped", decodableNames());
    expectNoRawControls(output, "the window's log");
}

TEST(TerminalOutput, HuecatchEscapesWhatItRefuses)
{
    const QString huecatch = QStringLiteral(HUECATCH_EXECUTABLE);
    for (const Hostile& hostile : kHostile) {
        const Output option = run(huecatch, {"--" + hostile.bytes});
        EXPECT_EQ(option.exitCode, 1) << option.err.toStdString();
        EXPECT_TRUE(option.err.contains("nknown option")) << option.err.toStdString();
        expectNoRawControls(option, described("unknown option", hostile));

        const Output missing = run(huecatch, {"missing-" + hostile.bytes + ".png"});
        EXPECT_EQ(missing.exitCode, 1) << missing.err.toStdString();
        EXPECT_TRUE(missing.err.contains("huecatch: ")) << missing.err.toStdString();
        expectNoRawControls(missing, described("missing image", hostile));

        if (!isUtf8(hostile.bytes))
            continue; // the environment is handed over as text
        QProcessEnvironment environment = baseEnvironment();
        environment.insert(QStringLiteral("HUECATCH_TEST_POST_NAME"), QString::fromUtf8(hostile.bytes));
        environment.insert(QStringLiteral("HUECATCH_TEST_OPENED_LINKS"), sandboxPath() + "/no-folder-" + QString::fromUtf8(hostile.bytes) + "/links");
        const Output posted = run(huecatch, {"https://colorhunt.co/palette/ffeedd1a2b3c"}, environment);
        EXPECT_EQ(posted.exitCode, 1) << posted.err.toStdString();
        EXPECT_TRUE(posted.err.contains("huecatch: ")) << posted.err.toStdString();
        expectNoRawControls(posted, described("preset name, link record", hostile));
    }
}

// Help and usage errors are printed before any display is needed, and name each program as it is
// called, not by the path it was started from.
TEST(TerminalOutput, HelpNeedsNoDisplayAndNamesTheProgramAsItIsCalled)
{
    QProcessEnvironment environment = baseEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const QString vivra = QStringLiteral(VIVRA_EXECUTABLE);
    const QString huecatch = QStringLiteral(HUECATCH_EXECUTABLE);
    struct Case {
        QString program;
        QList<QByteArray> arguments;
        int exitCode;
        QByteArray usage; // on stdout for help, else on stderr
        QByteArray error;
    };
    const Case cases[] = {
        {huecatch, {"--help"}, 0, "Usage: huecatch [options] source\n", ""},
        {huecatch, {}, 1, "Usage: huecatch [options] source\n", "huecatch: Nothing to make a preset from"},
        {huecatch, {"--bogus"}, 1, "Usage: huecatch [options] source\n", "huecatch: Unknown option 'bogus'"},
        {vivra, {"--help"}, 0, "Usage: vivra [glowmesh://", ""},
        {vivra, {"create-preset", "--help"}, 0, "Usage: vivra create-preset [options]\n", ""},
        {vivra, {"dominant-colors", "--help"}, 0, "Usage: vivra dominant-colors [options] ", ""},
    };
    for (const Case& c : cases) {
        const Output output = run(c.program, c.arguments, environment);
        const std::string trace = c.program.toStdString() + " " + c.arguments.join(' ').toStdString() + ": " + output.err.toStdString();
        EXPECT_EQ(output.exitCode, c.exitCode) << trace;
        const QByteArray& usageStream = c.exitCode == 0 ? output.out : output.err;
        EXPECT_TRUE(usageStream.startsWith(c.usage) || usageStream.contains("\n" + c.usage)) << trace << output.out.toStdString();
        EXPECT_TRUE(output.err.startsWith(c.error)) << trace;
        EXPECT_FALSE((output.out + output.err).contains(QFile::encodeName(c.program))) << trace;
    }
}

TEST(TerminalOutput, TheHomeScreenEscapesTheOptionsItRefuses)
{
    const QString homescreen = QStringLiteral(HOMESCREEN_EXECUTABLE);
    struct Path {
        const char* what;
        QList<QByteArray> before;
        const char* stderrHas;
    };
    const Path paths[] = {
        {"unknown option", {}, "nknown option"},
        {"mode", {"--mode"}, "unknown mode"},
        {"size", {"--size"}, "unknown size"},
        {"appearance", {"--appearance"}, "unknown appearance"},
        {"slide duration", {"--slide-duration"}, "slide duration"},
    };
    for (const Path& path : paths) {
        for (const Hostile& hostile : kHostile) {
            QList<QByteArray> arguments = path.before;
            arguments << (path.before.isEmpty() ? "--" + hostile.bytes : hostile.bytes);
            const Output output = run(homescreen, arguments);
            EXPECT_EQ(output.exitCode, 2) << path.what << " (" << hostile.what << "): " << output.err.toStdString();
            EXPECT_TRUE(output.err.contains(path.stderrHas)) << path.what << " (" << hostile.what << "): " << output.err.toStdString();
            expectNoRawControls(output, described(path.what, hostile));
        }
    }
}

TEST(TerminalOutput, TheHomeScreenEscapesItsLog)
{
    const QString homescreen = QStringLiteral(HOMESCREEN_EXECUTABLE);
    const QList<QByteArray> isolated{"--isolated", "--appearance", "light"};
    RawNames files;

    // Plug-ins that do not load are named with the loader's reason.
    const QByteArray plugins = QFile::encodeName(sandboxPath()) + "/plugins";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(plugins)));
    for (const Hostile& hostile : kHostile) {
        files.put(plugins + "/lib" + hostile.bytes + ".so", "not a library", 13);
    }
    const Output failed = runUntil(homescreen, QList<QByteArray>(isolated) << "--plugins" << plugins, "plug-in not loaded", decodableNames());
    expectNoRawControls(failed, "plug-in folder");

    // The wallpaper library it loads logs the preset files it skips.
    for (const Hostile& hostile : kHostile)
        files.putPresetFile(hostile.bytes);
    const Output presets = runUntil(homescreen, isolated, "skipped", decodableNames());
    expectNoRawControls(presets, "presets folder");
}
