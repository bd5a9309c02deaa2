#include "SandboxPerTest.h"

#include "platform/Device.h"
#include "platform/MediaTime.h"
#include "platform/Notify.h"
#include "platform/ProcessCached.h"
#include "platform/testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <cstdio>

SandboxPerTest::SandboxPerTest(QProcessEnvironment initial)
    : m_initial(std::move(initial))
{
}

void SandboxPerTest::OnTestStart(const ::testing::TestInfo&)
{
    restoreEnvironment();
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vivra-test-XXXXXX");
    const QString root = m_dir->path();
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        QDir(root).mkpath(sub);
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("VIVRA_TEST_SANDBOX", root.toUtf8());
    qputenv("HOME", (root + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    platform::Device::setCurrent(platform::Device{});
    // What the process worked out from the last case's folders and profile is worked out again.
    platform::resetProcessCachesForTesting();
}

void SandboxPerTest::OnTestEnd(const ::testing::TestInfo& test)
{
    // Work this case left on the global queue, and what it queued for the main thread, ends now,
    // while the case's folders and environment exist; the loop turns, as such work may wait for it.
    QThreadPool* pool = QThreadPool::globalInstance();
    // Threads are kept: a new one after a child process was started would end a thread-sanitized run.
    if (!platform::testing::waitUntil([pool] { return pool->activeThreadCount() == 0; }, std::chrono::seconds(60)))
        std::fprintf(stderr, "%s.%s: work on the global queue still runs a minute after the case\n", test.test_suite_name(), test.name());
    platform::testing::drainMainQueue();
    // Posts of this case are handled now, while its folders exist, and not in the next case.
    platform::settleNotificationsForTesting();
    platform::setTimeSource(nullptr);
    m_dir.reset();
}

void SandboxPerTest::restoreEnvironment() const
{
    const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
    for (const QString& name : now.keys()) {
        if (!m_initial.contains(name))
            qunsetenv(qPrintable(name));
    }
    for (const QString& name : m_initial.keys()) {
        const QString value = m_initial.value(name);
        if (!now.contains(name) || now.value(name) != value)
            qputenv(qPrintable(name), value.toLocal8Bit());
    }
}
