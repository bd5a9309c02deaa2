#pragma once

#include "shared/VivraBusName.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <unistd.h>

// One run of the `vivra` executable with the test's sandbox and bus, offscreen.
struct VivraRun {
    int exitCode = -1;
    bool crashed = false;  // ended by a signal
    bool timedOut = false; // still running at the end of its time, then killed
    int timeoutMs = 0;
    QString out;
    QString err;
};

// Whether the run ended on its own, with how it did not for the failure message.
inline ::testing::AssertionResult endedOnItsOwn(const VivraRun& run)
{
    if (run.timedOut)
        return ::testing::AssertionFailure() << "timed out: still running after " << run.timeoutMs / 1000.0 << " s; " << run.err.toStdString();
    if (run.crashed)
        return ::testing::AssertionFailure() << "crashed: " << run.err.toStdString();
    return ::testing::AssertionSuccess();
}

inline QProcess* startVivra(const QStringList& arguments, QObject* parent = nullptr)
{
    auto* process = new QProcess(parent);
    process->setProgram(QStringLiteral(VIVRA_EXECUTABLE));
    process->setArguments(arguments);
    process->start();
    return process;
}

// What a started run came to, given whether it ended within its time; one that did not is killed.
inline VivraRun vivraRunOf(QProcess& process, bool finished, int timeoutMs)
{
    VivraRun run;
    run.timeoutMs = timeoutMs;
    if (!finished) {
        process.kill();
        process.waitForFinished();
        run.timedOut = true;
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// With addressSpace set, the program fails every allocation beyond that many bytes.
inline VivraRun runVivra(const QStringList& arguments, int timeoutMs = 30000, rlim_t addressSpace = 0)
{
    QProcess process;
    if (addressSpace > 0)
        platform::testing::limitAddressSpace(process, addressSpace);
    process.setProgram(QStringLiteral(VIVRA_EXECUTABLE));
    process.setArguments(arguments);
    process.start();
    return vivraRunOf(process, process.waitForFinished(timeoutMs), timeoutMs);
}

// The process that owns the settings application's name on the test's bus, 0 when none does.
inline pid_t vivraOnTheBus()
{
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(QString::fromLatin1(VivraBusName::kServiceName));
    return pid.isValid() ? pid_t(pid.value()) : 0;
}

// Ends the settings application that owns the name, unless it is this process, and waits until
// the name is free.
inline void endVivraOnTheBus()
{
    const pid_t pid = vivraOnTheBus();
    if (pid == 0 || pid == ::getpid())
        return;
    ::kill(pid, SIGTERM);
    if (!platform::testing::waitUntil([] { return vivraOnTheBus() == 0; }, std::chrono::seconds(10))) {
        ::kill(pid, SIGKILL);
        platform::testing::waitUntil([] { return vivraOnTheBus() == 0; }, std::chrono::seconds(10));
    }
}

// A `vivra` started by the test and ended by it. Started with a link, it hands the link to a
// vivra in a session of its own and ends; that one is ended too.
class RunningVivra {
public:
    explicit RunningVivra(const QStringList& arguments = {})
        : m_process(startVivra(arguments))
    {
    }
    ~RunningVivra()
    {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished();
        }
        endVivraOnTheBus();
    }
    QProcess& process() { return *m_process; }
    // Still running and the settings application on the bus. Its QProcess state says Running only
    // once this process's event loop has seen the start, which a busy machine can put off.
    bool ownsTheBus() const
    {
        return m_process->state() != QProcess::NotRunning && vivraOnTheBus() == pid_t(m_process->processId());
    }

private:
    std::unique_ptr<QProcess> m_process;
};
