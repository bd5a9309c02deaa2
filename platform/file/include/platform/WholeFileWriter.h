#pragma once

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace platform {

// A file that appears under its name only once it is whole on the disk: the data goes into a
// hidden temporary file in the same folder, is synced and closed, and only then takes its name (and
// the folder is synced, so that the name survives a power cut too), so a full disk, a failed write
// or a kill on the way never leaves a cut-short file under that name.
// A writer that does not get as far as a name removes its temporary file; one killed on the way
// leaves it for removeStaleTemporaries. Callable from any thread, one thread per writer.
class WholeFileWriter {
public:
    // What moveTo does where the name is taken already.
    enum class Existing { replace, keep };

    // Creates the temporary file in folder, named by pattern with its "XXXXXX" in place of six
    // random letters or digits (".Notes-XXXXXX.txt"). Without exactMode it gets the permissions
    // the umask gives any new file (0666 less the umask); with it, exactly that mode. A pattern
    // without "XXXXXX" fails with EINVAL.
    WholeFileWriter(const QString& folder, const QString& pattern, std::optional<mode_t> exactMode = std::nullopt);
    ~WholeFileWriter();

    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Writes all of data, makes it reach the disk and closes the file; once only.
    bool write(const QByteArray& data);

    // Gives the written file the name path, in the same folder. With Existing::replace whatever
    // entry held the name is replaced as a whole (a link there is replaced itself, never written
    // through); with Existing::keep a taken name fails with EEXIST and may be tried again with
    // another name.
    bool moveTo(const QString& path, Existing existing);

    // The errno of the step that failed last (creating, writing, moving), or 0.
    int error() const { return m_error; }

    // Removes from folder the temporary files made by pattern that are old enough to belong to no
    // writer still running: those a killed writer left. In pattern, "*" stands for one or more of
    // any character (".*.plist.XXXXXX" for every temporary of ".<name>.plist.XXXXXX"). Only
    // regular files are removed; failures are ignored.
    static void removeStaleTemporaries(const QString& folder, const QString& pattern);

private:
    QByteArray m_temporary; // the temporary file's path while it exists, else empty
    FileDescriptor m_fd{-1}; // open until write() closes it
    bool m_written = false;  // whole on the disk, waiting for its name
    int m_error = 0;
};

} // namespace platform
