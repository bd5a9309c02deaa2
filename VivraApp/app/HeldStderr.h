#pragma once

#include <QString>

#include <cstdio>

// What an action's libraries write to stderr while it runs (Qt's image readers and its log,
// libpng on its own), held in a file of its own and written out after the action's lines, so that
// the action's text comes first and a reason on the line after it. Where no file can be had,
// nothing is held. Main thread only.
class HeldStderr {
public:
    HeldStderr();
    ~HeldStderr();
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;

    // A line of the action's own while it runs (a wait it tells of), on stderr as it was, at once.
    void printNow(const QString& line);
    // stderr as it was; what was held is written out by writeHeld().
    void release();
    void writeHeld();

private:
    std::FILE* m_file;
    std::FILE* m_live = nullptr;
    int m_saved = -1;
    bool m_released = false;
};
