/*
 * Points descriptor 2 at a temporary file, keeping a duplicate of the previous stderr in m_saved
 * for printNow. m_saved >= 0 means stderr is redirected. release() restores it, and writeHeld()
 * then copies the held bytes out.
 */
#include "HeldStderr.h"

#include "platform/LogText.h"

#include <unistd.h>

HeldStderr::HeldStderr()
    : m_file(std::tmpfile())
{
    // Flushing first keeps output buffered earlier out of the held file.
    std::fflush(stderr);
    if (m_file)
        m_saved = ::dup(STDERR_FILENO);
    if (m_saved >= 0 && ::dup2(::fileno(m_file), STDERR_FILENO) < 0) {
        ::close(m_saved);
        m_saved = -1;
    }
}

HeldStderr::~HeldStderr()
{
    if (m_live)
        std::fclose(m_live);
    release();
    if (m_file)
        std::fclose(m_file);
}

void HeldStderr::printNow(const QString& line)
{
    if (m_saved < 0) {
        platform::printLine(stderr, line);
        return;
    }
    // A stream of its own on stderr as it was, made on first use.
    if (!m_live) {
        const int fd = ::dup(m_saved);
        m_live = fd < 0 ? nullptr : ::fdopen(fd, "w");
        if (!m_live) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
    }
    platform::printLine(m_live, line);
    std::fflush(m_live);
}

void HeldStderr::release()
{
    if (m_saved < 0)
        return;
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    m_saved = -1;
    m_released = true;
}

void HeldStderr::writeHeld()
{
    // Nothing is copied before release(), while stderr would still point at the file being read.
    if (!m_file || !m_released)
        return;
    std::rewind(m_file);
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
        std::fwrite(buffer, 1, read, stderr);
}
