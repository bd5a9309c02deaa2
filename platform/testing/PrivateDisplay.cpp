/*
 * Runs a private Xvfb server for a test and learns which display it chose. The server is tied to
 * this process's life and is ended by the destructor. start gives false and a reason when Xvfb is
 * missing or names no display.
 */
#include "platform/testing/PrivateDisplay.h"

#include "platform/testing/ChildProcess.h"

#include <QStandardPaths>

namespace platform::testing {

PrivateDisplay::PrivateDisplay()
{
    endWithThisProcess(m_server);
}

PrivateDisplay::~PrivateDisplay()
{
    endProcess(m_server);
}

bool PrivateDisplay::start()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed (scripts/setup installs it)");
        return false;
    }
    // The server picks a free display and writes its number once it accepts connections.
    m_server.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    QByteArray number;
    // Reads until a newline, so "99\n" gives ":99". Each wait allows 30 s of silence, and a server
    // that exits without writing fails here.
    while (!number.endsWith('\n')) {
        if (!m_server.waitForReadyRead(30000)) {
            m_error = QStringLiteral("Xvfb named no display: %1").arg(QString::fromLocal8Bit(m_server.readAllStandardError()));
            return false;
        }
        number += m_server.readAllStandardOutput();
    }
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

} // namespace platform::testing
