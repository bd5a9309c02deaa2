#pragma once

#include <QtGlobal>

namespace platform {

// While one exists, the messages of the process's Qt log (Qt's own, a plug-in's, libpng's warnings
// through Qt's PNG reader) are kept, from whatever thread they come, and handed on in their order
// by writeHeld() or when it ends. A fatal message is never kept: what was kept goes first, then
// it, before the process aborts. Nothing else is taken from stderr, so that a crash's report
// (a sanitizer's, an uncaught exception's) still reaches it. One at a time; made and ended on
// one thread.
class HeldLogMessages {
public:
    HeldLogMessages();
    ~HeldLogMessages();
    HeldLogMessages(const HeldLogMessages&) = delete;
    HeldLogMessages& operator=(const HeldLogMessages&) = delete;

    // Hands on what was kept and lets every later message through as it comes.
    void writeHeld();

private:
    QtMessageHandler m_previous = nullptr;
    bool m_holding = false;
};

} // namespace platform
