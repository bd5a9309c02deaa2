/*
 * Supervises the CarPlay screen as a forked child that execs a link to this executable, placed in
 * a per-process folder so the child runs under the wallpaper program path. forwardStop records
 * each stop signal and passes it to the current child through g_screen. run's loop restarts a
 * child that a signal ended and returns the exit code of a child that exited by itself. The link
 * folder is removed before run returns.
 */
#include "ServiceKeeper.h"

#include "platform/HomeScreenService.h"
#include "platform/LogText.h"

#include <QString>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;
// Written by run and read by the signal handler; 0 means no child is running.
volatile pid_t g_screen = 0;

void forwardStop(int signal)
{
    g_stopSignal = signal;
    if (g_screen > 0)
        ::kill(g_screen, signal);
}

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr auto kRestartInterval = std::chrono::seconds(1);

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A folder of this keeper's own for the link, in the user's runtime folder.
std::filesystem::path linkFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path base = runtime && *runtime ? runtime : std::filesystem::temp_directory_path();
    // The process id keeps concurrent keepers apart; pid 4242 gives homescreen-carplay-4242.
    return base / ("homescreen-carplay-" + std::to_string(::getpid()));
}

} // namespace

bool ServiceKeeper::isWanted(int argc, char** argv)
{
    // Running under the wallpaper path means this process already is the screen, so it must not
    // start a keeper of its own.
    if (argc < 1 || endsWith(argv[0], platform::homescreen::kCarPlayWallpaperProgramPath))
        return false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--mode=carplay" || (argument == "--mode" && i + 1 < argc && std::string_view(argv[i + 1]) == "carplay"))
            return true;
    }
    return false;
}

int ServiceKeeper::run(int argc, char** argv)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = linkFolder();
    // Concatenated rather than joined with /, so an absolute program path is nested inside the
    // folder instead of replacing it.
    const std::filesystem::path program = folder.string() + platform::homescreen::kCarPlayWallpaperProgramPath;
    std::filesystem::remove_all(folder, error);
    if (!error)
        std::filesystem::create_directories(program.parent_path(), error);
    if (!error)
        std::filesystem::create_symlink(self, program, error);
    if (error || self.empty()) {
        platform::printLine(stderr, QStringLiteral("homescreen: cannot place the CarPlay screen under %1: %2")
                                        .arg(QString::fromStdString(program.string()), QString::fromStdString(error.message())));
        return 1;
    }

    std::vector<std::string> arguments(argv, argv + argc);
    // The child sees the wallpaper path as argv[0], so its own isWanted returns false.
    arguments[0] = program.string();
    std::vector<char*> screenArgv;
    for (std::string& argument : arguments)
        screenArgv.push_back(argument.data());
    screenArgv.push_back(nullptr);

    struct sigaction stop {};
    stop.sa_handler = forwardStop;
    sigemptyset(&stop.sa_mask);
    sigset_t stopSet;
    sigemptyset(&stopSet);
    for (int signal : kStopSignals) {
        sigaction(signal, &stop, nullptr);
        sigaddset(&stopSet, signal);
    }

    const pid_t keeper = ::getpid();
    int exitCode = 0;
    // Set one interval back so the first start does not wait.
    auto lastStart = std::chrono::steady_clock::now() - kRestartInterval;
    while (g_stopSignal == 0) {
        std::this_thread::sleep_until(lastStart + kRestartInterval); // a screen that dies at once is not restarted in a loop
        lastStart = std::chrono::steady_clock::now();
        // Blocked around the fork, so that a stop arriving now reaches the new screen too.
        sigset_t previous;
        sigprocmask(SIG_BLOCK, &stopSet, &previous);
        const pid_t screen = ::fork();
        if (screen == 0) {
            for (int signal : kStopSignals)
                std::signal(signal, SIG_DFL);
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the keeper died before prctl took effect, the child was reparented and would get
            // no death signal, so it leaves.
            if (::getppid() != keeper)
                ::_exit(1);
            ::execv(program.c_str(), screenArgv.data());
            std::fprintf(stderr, "homescreen: cannot start the CarPlay screen: %s\n", std::strerror(errno));
            ::_exit(127);
        }
        if (screen < 0) {
            std::fprintf(stderr, "homescreen: cannot start the CarPlay screen: %s\n", std::strerror(errno));
            exitCode = 1;
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            break;
        }
        g_screen = screen;
        // A stop that arrived while signals were blocked could not be forwarded, because g_screen
        // was not yet set, so it is sent here.
        if (g_stopSignal != 0)
            ::kill(screen, g_stopSignal);
        sigprocmask(SIG_SETMASK, &previous, nullptr);

        int status = 0;
        // Retries when the handler for a forwarded stop interrupts the wait.
        while (::waitpid(screen, &status, 0) < 0 && errno == EINTR) {
        }
        g_screen = 0;
        if (WIFEXITED(status)) {
            exitCode = WEXITSTATUS(status);
            break;
        }
        // A crash without a stop request restarts the screen. After a stop, the keeper ends with
        // 128 plus the signal, so SIGTERM (15) gives 143.
        if (WIFSIGNALED(status) && g_stopSignal == 0)
            std::fprintf(stderr, "homescreen: the CarPlay screen ended by signal %d; starting it again\n", WTERMSIG(status));
        else
            exitCode = 128 + int(g_stopSignal);
    }
    std::filesystem::remove_all(folder, error);
    return exitCode;
}
