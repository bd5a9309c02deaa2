// How `vivra dominant-colors FILE` and `huecatch FILE` (its sheet posting at once, offscreen) end
// on the largest images within the budget (8192 x 8192, of one colour: baseline and progressive
// JPEG, RGB, RGBA and 16-bit PNG, Adam7 PNG at 8 and 16 bits) with their address space limited,
// from 64 MB to 512 MB in 16 MB steps. Each run must end within 30 s with its colours ("ok") or
// with the words that say memory was short ("mem"), status 0 or 1; anything else (an abort, a
// crash, a timeout, another text) is marked and makes the status 1. A program the dynamic loader
// could not even map ("load": Qt's libraries and ICU's data take most of 64 MB) is counted apart.
// Prints one table.
//
// Usage: image_memory_sweep [--jobs N] [--from MB] [--to MB] [--step MB]
// VIVRA_AFTER and HUECATCH_AFTER name other builds of the two programs than this one's.
#include "support/BenchSupport.h"

#include "platform/testing/HandWrittenPng.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment, copied into each run's environment with only
// HUECATCH_TEST_OPENED_LINKS replaced by one of its own.
extern char** environ;

namespace {

// Every image is 8192 pixels a side; at 4 bytes a pixel the RGB32 source alone is 8192 × 8192 × 4
// = 268,435,456 bytes, 256 MiB.
constexpr int kSide = 8192;
// A run still going after 30 s is killed and marked TIME; the wait polls every 20 ms, so the kill
// lands at most about 20 ms late.
constexpr auto kTimeLimit = std::chrono::seconds(30);

// name heads the column after the program's initial; file is the name makeImages writes the image
// under.
struct Fixture {
    const char* name;
    const char* file;
};
// This order sets the column order; with the two programs it gives 14 runs per limit, the row
// width the table printing counts on.
const Fixture kFixtures[] = {{"jpeg", "baseline.jpg"}, {"prog-jpeg", "progressive.jpg"}, {"rgb", "rgb.png"},
                             {"rgba", "rgba.png"},     {"rgb16", "rgb16.png"},            {"adam7", "adam7.png"},
                             {"adam7-16", "adam7-16.png"}};

// Made in a child of its own, so that this process never holds an image.
void makeImages(const QString& folder)
{
    // Both JPEGs come from Qt's writer, from one filled image held only until they are written.
    QImage full(kSide, kSide, QImage::Format_RGB32);
    full.fill(qRgb(0x20, 0x90, 0x88));
    for (const bool progressive : {false, true}) {
        QImageWriter writer(folder + "/" + (progressive ? "progressive.jpg" : "baseline.jpg"), "jpeg");
        writer.setProgressiveScanWrite(progressive);
        writer.setQuality(90);
        if (!writer.write(full))
            std::_Exit(1);
    }
    full = QImage();
    // A failed open or a short write ends the maker with status 1, which main turns into its own
    // status 2.
    const auto write = [&](const QByteArray& bytes, const char* file) {
        QFile out(folder + "/" + file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            std::_Exit(1);
    };
    using platform::testing::handWrittenPngOfPixel;
    // The PNGs are put together byte by byte, since Qt writes no interlaced PNG; each repeats one
    // pixel value over the whole image.
    write(handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x90\x88", 3), 2), "rgb.png");
    write(handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x90\x88\xdc", 4), 6), "rgba.png");
    write(handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x20\x90\x90\x88\x88", 6), 2, 16), "rgb16.png");
    write(handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x90\x88\xdc", 4), 6, 8, true), "adam7.png");
    write(handWrittenPngOfPixel(kSide, kSide, QByteArray("\x20\x20\x90\x90\x88\x88\xdc\xdc", 8), 6, 16, true), "adam7-16.png");
}

// huecatch decides both the arguments and how success is recognised: by a link holding colours for
// huecatch, by standard output for vivra.
struct Program {
    const char* name;
    std::string path;
    bool huecatch;
};

// One cell of the table, filled in place by run; each job is touched by one worker only, since
// indices come from an atomic counter.
struct Job {
    const Program* program;
    const Fixture* fixture;
    int megabytes;
    std::string cell; // what came of it
    // Set for anything but ok, mem or load; any such job makes the exit status 1.
    bool failed = false;
    bool notLoaded = false;
    double seconds = 0;
};

// Empty when the file is missing, for example the .links file of vivra or of a huecatch that died
// early; colours is then false.
std::string readFile(const std::string& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

// One run in a child limited to job.megabytes of address space, its output in files of its own.
void run(Job& job, const std::string& folder, int index)
{
    // The index keeps the files of parallel runs apart, as run3.out, run3.err and run3.links.
    const std::string base = folder + "/run" + std::to_string(index);
    const std::string image = folder + "/" + job.fixture->file;
    std::vector<std::string> arguments{job.program->path};
    if (!job.program->huecatch)
        arguments.push_back("dominant-colors");
    arguments.push_back(image);
    std::vector<std::string> environment;
    // 27 is the length of "HUECATCH_TEST_OPENED_LINKS=", so an inherited value is dropped and
    // every run writes its links to its own file.
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "HUECATCH_TEST_OPENED_LINKS=", 27) != 0)
            environment.emplace_back(*e);
    }
    environment.push_back("HUECATCH_TEST_OPENED_LINKS=" + base + ".links");
    // argv and envp point into arguments and environment, which must stay alive until execve.
    std::vector<char*> argv, envp;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out = base + ".out";
    const std::string err = base + ".err";

    const auto start = std::chrono::steady_clock::now();
    // fork rather than posix_spawn: the limit has to be set between fork and exec, so that only
    // the program is limited.
    const pid_t child = fork();
    if (child == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A failed redirection exits 127 with an empty stderr, so it shows as "?127" and counts as
        // failed, not as load.
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
            _exit(127);
        // For 64 MB: 64 << 20 = 67,108,864 bytes, set as both the soft and the hard limit.
        const rlim_t bytes = rlim_t(job.megabytes) << 20;
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed.
        _exit(127);
    }
    if (child < 0) {
        job.cell = "fork!";
        job.failed = true;
        return;
    }
    int status = 0;
    bool timedOut = false;
    // WNOHANG keeps the parent free to enforce the time limit; a blocking wait could hang on a
    // stuck run.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > kTimeLimit) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Covers fork to reaping, so a timed-out run reports a little over 30 s.
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string stdoutText = readFile(out);
    const std::string stderrText = readFile(err);
    const std::string links = readFile(base + ".links");
    const bool shortOfMemory = stderrText.find("not enough memory") != std::string::npos;
    // vivra passes only with exactly 8 bytes of output starting with '#'; any extra output fails
    // this test.
    const bool colours = job.program->huecatch ? links.find("&colors=") != std::string::npos
                                               : stdoutText.size() == 8 && stdoutText[0] == '#';
    // Counted apart, not as a failure: a loader that could not map the libraries exits 127 and
    // says so on stderr.
    job.notLoaded = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 127
        && stderrText.find("error while loading shared libraries") != std::string::npos;
    // The order matters: load and TIME come before the status is read, and a signal comes before
    // the exit codes.
    if (job.notLoaded) {
        job.cell = "load";
    } else if (timedOut) {
        job.cell = "TIME";
    } else if (WIFSIGNALED(status)) {
        job.cell = "sig" + std::to_string(WTERMSIG(status));
    } else if (WEXITSTATUS(status) == 0 && colours) {
        job.cell = "ok";
    } else if (WEXITSTATUS(status) == 1 && shortOfMemory && !colours) {
        job.cell = "mem";
    } else {
        // Anything unexpected is shown as "?" and its status, with its full output on stderr for a
        // look afterwards.
        job.cell = "?" + std::to_string(WEXITSTATUS(status));
        std::fprintf(stderr, "%s %s within %d MB: status %d\n%s%s\n", job.program->name, job.fixture->name, job.megabytes,
                     WEXITSTATUS(status), stdoutText.c_str(), stderrText.c_str());
    }
    job.failed = job.cell != "ok" && job.cell != "mem" && !job.notLoaded;
    // With the defaults there are hundreds of runs; their files go as soon as each is read.
    for (const char* suffix : {".out", ".err", ".links"})
        std::remove((base + suffix).c_str());
}

// Takes the value after the first match; atoi gives 0 for a non-number, and a flag that is the
// last argument is ignored.
int argumentValue(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    bench::runUnderPrivateBusIfNone(argc, argv);
    // jobs and step are kept at least 1, since a step of 0 would never end; from above to gives no
    // runs and status 0.
    const int jobs = std::max(1, argumentValue(argc, argv, "--jobs", 4));
    const int from = argumentValue(argc, argv, "--from", 64);
    const int to = argumentValue(argc, argv, "--to", 512);
    const int step = std::max(1, argumentValue(argc, argv, "--step", 16));

    QTemporaryDir root;
    const std::string folder = root.path().toStdString();
    bench::usePrivateFolders(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HUECATCH_TEST_POST_NAME", "Sweep");
    std::fprintf(stderr, "image_memory_sweep: making the images\n");
    // A maker that fails ends the sweep with status 2, apart from the 1 of a failed run.
    const pid_t maker = fork();
    if (maker == 0) {
        makeImages(root.path());
        std::_Exit(0);
    }
    int status = 0;
    if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "image_memory_sweep: the images could not be made\n");
        return 2;
    }

    const auto from_ = [](const char* variable, const char* built) {
        const char* set = std::getenv(variable);
        return std::string(set ? set : built);
    };
    // Jobs point into this array and into kFixtures; both outlive the workers and the printing.
    const Program programs[] = {{"vivra", from_("VIVRA_AFTER", VIVRA_EXECUTABLE), false},
                                {"huecatch", from_("HUECATCH_AFTER", HUECATCH_EXECUTABLE), true}};
    std::vector<Job> all;
    // Defaults: (512 − 64) / 16 + 1 = 29 limits × 14 = 406 runs, filled in the order limit,
    // program, image.
    for (int megabytes = from; megabytes <= to; megabytes += step) {
        for (const Program& program : programs) {
            for (const Fixture& fixture : kFixtures)
                all.push_back({&program, &fixture, megabytes, {}, false, 0});
        }
    }
    std::fprintf(stderr, "image_memory_sweep: %zu runs, %d at a time\n", all.size(), jobs);
    std::vector<std::thread> workers;
    // Each worker takes the next free index until none are left; results land in all[i], so the
    // table does not depend on which run finishes first.
    std::atomic<std::size_t> next = 0;
    for (int w = 0; w < jobs; ++w) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < all.size();)
                run(all[i], folder, int(i));
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    // One row per limit; a column per program and image.
    std::printf("%-6s", "MB");
    // Headings such as "v:jpeg" and "h:adam7-16": the program's initial and the image's name.
    for (const Program& program : programs) {
        for (const Fixture& fixture : kFixtures)
            std::printf(" %-9s", (std::string(program.name).substr(0, 1) + ":" + fixture.name).c_str());
    }
    std::printf("\n");
    int failures = 0;
    int notLoaded = 0;
    double slowest = 0;
    // Each row takes the next 14 jobs, which relies on all holding whole rows in the order they
    // were pushed.
    for (std::size_t i = 0; i < all.size();) {
        std::printf("%-6d", all[i].megabytes);
        for (std::size_t k = 0; k < std::size(programs) * std::size(kFixtures); ++k, ++i) {
            std::printf(" %-9s", all[i].cell.c_str());
            failures += all[i].failed ? 1 : 0;
            notLoaded += all[i].notLoaded ? 1 : 0;
            slowest = std::max(slowest, all[i].seconds);
        }
        std::printf("\n");
    }
    std::printf("v: vivra dominant-colors, h: huecatch; ok: colours, mem: not enough memory (status 1), "
                "load: the libraries could not be mapped (status 127)\n");
    std::printf("%zu runs, %d not loaded, %d ended otherwise; the slowest took %.1f s\n", all.size(), notLoaded, failures,
                slowest);
    // Only runs marked failed set the status; ok, mem and load leave it 0.
    return failures == 0 ? 0 : 1;
}
