#pragma once

// Plays the platform's service manager for the CarPlay screen. The screen runs as a process of its
// own under the CarPlay wallpaper's program path (a link to this executable), where the settings
// application finds it and stops it with SIGTERM so that a changed switch takes effect; whenever a
// signal ends it, the keeper starts it again, at most once a second. A screen that exits by itself
// (Quit, Ctrl+Q, a bad option) ends the keeper with its exit code. SIGTERM, SIGINT or SIGHUP to
// the keeper goes on to the screen and ends both; the screen also ends when the keeper dies.
// Runs before the Qt application exists, on the only thread.
class ServiceKeeper {
public:
    // Whether the arguments ask for the CarPlay screen and this process is not yet running under
    // the CarPlay wallpaper's program path.
    static bool isWanted(int argc, char** argv);

    // Keeps the screen with these arguments until it exits by itself; returns the exit code.
    static int run(int argc, char** argv);
};
