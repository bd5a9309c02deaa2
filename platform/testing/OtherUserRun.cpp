/*
 * Reruns the current Google Test case in a new copy of this test program under the other user's
 * id. The copy knows it is the copy through an environment variable. It gets the system
 * environment without the session bus address, plus the caller's additions, and a filter that
 * selects exactly the current case. Its merged output and exit code come back in a Result.
 * letEveryoneReach lets other users pass through every folder on a path.
 */
#include "platform/testing/OtherUserRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace platform::testing {

namespace {

constexpr const char* kCopyVariable = "VIVRA_TEST_OTHER_USER_COPY";
// The copy's exit code when it could not become the other user.
constexpr int kCannotSwitch = 125;
constexpr int kTimeoutMs = 60000;

} // namespace

bool OtherUserRun::isCopy()
{
    // The parent sets this variable on the copy, so a test can do the other user's part there
    // instead of starting yet another copy.
    return qEnvironmentVariableIsSet(kCopyVariable);
}

OtherUserRun::Result OtherUserRun::runCurrentTestAsOtherUser(const QProcessEnvironment& added)
{
    Result result;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running case there is nothing to filter on, so the default Result is returned.
    if (!test)
        return result;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This is removed so the copy does not reach this user's session bus; added is inserted
    // afterwards and may put an address back.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(added);
    environment.insert(QString::fromLatin1(kCopyVariable), QStringLiteral("1"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUserId) != 0 || ::setuid(kOtherUserId) != 0)
            ::_exit(kCannotSwitch);
    });
    // Started from the root folder: the test's working folder may be closed to the other user.
    process.setWorkingDirectory(QStringLiteral("/"));
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    // After 60 s the copy is killed. Its output so far is kept, and exitCode keeps its default.
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.output = QString::fromUtf8(process.readAll());
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    // A copy that crashed also keeps the default exitCode.
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

bool OtherUserRun::letEveryoneReach(const QString& folder)
{
    QString path = QFileInfo(folder).absoluteFilePath();
    // Walks from the folder itself up to, but not including, /. For /tmp/a/b it visits b, a and
    // then tmp. It adds only the others-execute bit and keeps all other mode bits. It stops at the
    // first failure, and folders already changed stay changed.
    while (!path.isEmpty() && path != QStringLiteral("/")) {
        struct stat entry{};
        const QByteArray local = QFile::encodeName(path);
        if (::stat(local.constData(), &entry) != 0)
            return false;
        if (!(entry.st_mode & S_IXOTH) && ::chmod(local.constData(), (entry.st_mode & 07777) | S_IXOTH) != 0)
            return false;
        path = QFileInfo(path).absolutePath();
    }
    return true;
}

} // namespace platform::testing
