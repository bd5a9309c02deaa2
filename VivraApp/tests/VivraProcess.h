#pragma once

#include "platform/testing/ChildProcess.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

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

// With addressSpace set, the program fails every allocation beyond that many bytes.
inline VivraRun runVivra(const QStringList& arguments, int timeoutMs = 30000, rlim_t addressSpace = 0)
{
    QProcess process;
    if (addressSpace > 0)
        platform::testing::limitAddressSpace(process, addressSpace);
    process.setProgram(QStringLiteral(VIVRA_EXECUTABLE));
    process.setArguments(arguments);
    process.start();
    VivraRun run;
    run.timeoutMs = timeoutMs;
    if (!process.waitForFinished(timeoutMs)) {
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

// A `vivra` started by the test and ended by it.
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
    }
    QProcess& process() { return *m_process; }

private:
    std::unique_ptr<QProcess> m_process;
};
