#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

// Takes a program's windows off an X display and puts them back from outside the program, as a
// window manager does when the user switches to another workspace and back: they stay shown and
// not minimised for the program, but unmapped.
class WorkspaceSwitch {
public:
    explicit WorkspaceSwitch(const QString& display);
    ~WorkspaceSwitch();

    WorkspaceSwitch(const WorkspaceSwitch&) = delete;
    WorkspaceSwitch& operator=(const WorkspaceSwitch&) = delete;

    // Unmaps the mapped top-level windows of process pid; how many there were.
    int leave(std::int64_t pid);
    // Maps again what leave() unmapped.
    void comeBack();

private:
    xcb_connection_t* m_connection = nullptr;
    std::vector<std::uint32_t> m_left;
};
