#include "platform/DesktopOpener.h"

#include <QProcess>
#include <QStandardPaths>

#include <memory>

#include <csignal>
#include <unistd.h>

namespace platform {

DesktopOpener::DesktopOpener(QObject* parent)
    : QObject(parent)
{
}

DesktopOpener::~DesktopOpener()
{
    stop();
}

void DesktopOpener::stop()
{
    for (QProcess* process : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->disconnect(this);
        // Its children go too: they hold its output open, and a handler it waits for would run on
        // with nobody to hear it.
        // Not 0, which would signal this program's own group.
        if (const pid_t group = pid_t(process->processId()); group > 0) {
            ::kill(-group, SIGTERM);
            if (!process->waitForFinished(int(kStopGrace.count())))
                ::kill(-group, SIGKILL);
        }
        process->kill();
        process->waitForFinished();
        delete process;
    }
}

void DesktopOpener::open(const QUrl& link, std::function<void(const QString& failure)> done)
{
    auto* process = new QProcess(this);
    process->setProgram(QString::fromLatin1(kOpenerProgram));
    process->setArguments({link.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    // Its own output is the person's to see; its errors are kept for the reason.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // A process group of its own, with whatever it starts, for stop() to end.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });

    // finished and errorOccurred may both come for one run; the first one answers.
    auto answer = std::make_shared<std::function<void(const QString&)>>(std::move(done));
    const auto finish = [process, answer](const QString& failure) {
        if (!*answer)
            return;
        const auto reply = std::exchange(*answer, nullptr);
        process->deleteLater();
        reply(failure);
    };
    connect(process, &QProcess::errorOccurred, this, [process, finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(tr("%1 could not be started: %2").arg(process->program(), process->errorString()));
    });
    connect(process, &QProcess::finished, this, [process, finish](int exitCode, QProcess::ExitStatus status) {
        if (status == QProcess::CrashExit) {
            finish(tr("%1 ended abnormally.").arg(process->program()));
            return;
        }
        if (exitCode == 0) {
            finish(QString());
            return;
        }
        // Its last line says why, e.g. that no application handles the link.
        const QStringList lines = QString::fromLocal8Bit(process->readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString said = lines.isEmpty() ? QString() : lines.last().trimmed();
        finish(said.isEmpty() ? tr("%1 ended with status %2.").arg(process->program()).arg(exitCode)
                              : tr("%1 ended with status %2: %3").arg(process->program()).arg(exitCode).arg(said));
    });
    process->start();
}

QString DesktopOpener::startDetached(const QUrl& url)
{
    const QString opener = QStandardPaths::findExecutable(QString::fromLatin1(kOpenerProgram));
    if (opener.isEmpty())
        return QStringLiteral("%1 is not installed (Debian package xdg-utils)").arg(QString::fromLatin1(kOpenerProgram));
    // Detached: the opener waits for a handler it starts, which outlives a restart of this process.
    if (!QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)}))
        return QStringLiteral("%1 could not be started").arg(opener);
    return {};
}

} // namespace platform
